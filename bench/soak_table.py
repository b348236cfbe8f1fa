#!/usr/bin/env python3
"""One format's section of the soak table, from what bench/run gathered while
the recorder's engine recorded the flashing, beeping clip.

    soak_table.py --name NAME --key KEY --fps FPS --window SECONDS
                  --report FILE --pts FILE --offsets FILE --load FILE
                  --duration SECONDS --memory-csv FILE

--report: record_region's output with --report (lines "at=... captured=...
written=... repeated=... dropped=... cpu=... rss_kb=..." from the start of
the run to the stop request, then its closing line "recorded=...
stop_request=... repeated=...").
--pts: the time of each video frame in the file, one a line.
--offsets: av_offset.py --every WINDOW's output.
--load: "<seconds since the start> <1-minute load average>" lines.
--duration: the file's duration.
Writes a Markdown section to stdout and appends the resident memory at each
minute ("KEY,<minute>,<MB>") to the memory CSV file.
"""

import argparse
import bisect
import statistics
import sys

# The goals.
DELIVERED_RUN = 99.0  # % of the frames asked for, over the whole run
DELIVERED_MINUTE = 97.0  # % in every minute
OFFSET_LIMIT = 20.0  # ms either way, in every window
OFFSET_DRIFT = 10.0  # ms the fitted line may move over the run
MEMORY_GROWTH = 10.0  # MB from minute 5 to the end
CPU_RISE = 10.0  # % of the mean the fitted line may rise over the run
DURATION_LIMIT = 0.5  # s between the file's duration and the wall clock


def fields(line):
    out = {}
    for word in line.split():
        key, eq, value = word.partition("=")
        if eq:
            out[key] = value
    return out


class Series:
    """Totals record_region reported while it ran, read at any moment by
    straight lines between its reports."""

    def __init__(self, samples):
        self.samples = sorted(samples, key=lambda s: s["at"])
        self.times = [s["at"] for s in self.samples]

    def at(self, t, key):
        i = bisect.bisect_left(self.times, t)
        if i == 0:
            return self.samples[0][key]
        if i >= len(self.samples):
            return self.samples[-1][key]
        a, b = self.samples[i - 1], self.samples[i]
        share = (t - a["at"]) / (b["at"] - a["at"]) if b["at"] > a["at"] else 1.0
        return a[key] + share * (b[key] - a[key])

    def end(self):
        return self.times[-1]


def read_report(path):
    samples, closing = [], None
    with open(path) as f:
        for line in f:
            got = fields(line)
            if "at" in got:
                samples.append({k: float(v) for k, v in got.items()})
            elif "recorded" in got:
                closing = {k: float(v) for k, v in got.items()}
    if len(samples) < 2 or closing is None:
        sys.exit(f"{path}: the recording did not report its run")
    return Series(samples), closing


def read_pts(path):
    with open(path) as f:
        times = sorted(float(line.split(",")[0]) for line in f
                       if line.strip() and line.split(",")[0] != "N/A")
    if not times:
        sys.exit(f"{path}: no video frames in the file")
    return [t - times[0] for t in times]


def read_offsets(path):
    windows, drift = [], None
    try:
        with open(path) as f:
            for line in f:
                got = fields(line)
                if "window" in got:
                    windows.append(got)
                elif "drift" in got:
                    drift = got
    except FileNotFoundError:
        pass
    return windows, drift


def read_load(path):
    rows = []
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2:
                    rows.append((float(parts[0]), parts[1]))
    except FileNotFoundError:
        pass
    return rows


def fitted_rise(points):
    """How far the line fitted through (x, y) POINTS moves from the first x to the last."""
    if len(points) < 2 or points[-1][0] <= points[0][0]:
        return 0.0
    slope = statistics.linear_regression([x for x, _ in points], [y for _, y in points]).slope
    return slope * (points[-1][0] - points[0][0])


def yes(ok):
    return "yes" if ok else "**no**"


def span_name(a, b, window):
    if window % 60 == 0:
        return f"{a // 60:.0f}-{b // 60:.0f} min"
    return f"{a:.0f}-{b:.0f} s"


def main():
    p = argparse.ArgumentParser()
    for name in ("name", "key", "report", "pts", "offsets", "load", "memory-csv"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--fps", type=float, required=True)
    p.add_argument("--window", type=float, required=True)
    p.add_argument("--duration", type=float, required=True)
    a = p.parse_args()

    series, closing = read_report(a.report)
    pts = read_pts(a.pts)
    windows, drift = read_offsets(a.offsets)
    load = read_load(a.load)
    fps, window = a.fps, a.window
    wall = closing["stop_request"]

    def frames(begin, end):
        return bisect.bisect_left(pts, end) - bisect.bisect_left(pts, begin)

    def delivered(begin, end):
        """Real captures in the file from BEGIN to END seconds (repeats taken
        out), as a share of the frames asked for."""
        repeats = series.at(end, "repeated") - series.at(begin, "repeated")
        return 100.0 * (frames(begin, end) - repeats) / ((end - begin) * fps)

    spans = []
    k = 0
    while k * window < wall - 0.5:
        spans.append((k * window, min((k + 1) * window, wall)))
        k += 1
    minutes = [(m * 60.0, (m + 1) * 60.0) for m in range(int(wall // 60))]
    if not minutes:
        minutes = [(0.0, wall)]

    # Frames delivered: over the run as the other screen cases count them,
    # per window and per minute off the frames' times in the file.
    run_delivered = 100.0 * (len(pts) - closing["repeated"]) / (closing["recorded"] * fps)
    per_minute = [(delivered(b, e), i + 1) for i, (b, e) in enumerate(minutes)]
    worst_minute = min(per_minute)

    def worst_minute_in(begin, end):
        inside = [d for (d, _), (b, e) in zip(per_minute, minutes) if b >= begin and e <= end]
        return f"{min(inside):.1f} %" if inside else "-"

    # The offsets.
    offset_ok = bool(windows) and all(
        w.get("worst", "n/a") != "n/a" and abs(float(w["worst"])) <= OFFSET_LIMIT
        for w in windows)
    worsts = [float(w["worst"]) for w in windows if w.get("worst", "n/a") != "n/a"]
    worst_offset = max(worsts, key=abs) if worsts else None
    drift_ms = drift.get("drift", "n/a") if drift else "n/a"
    drift_ok = drift_ms != "n/a" and abs(float(drift_ms)) < OFFSET_DRIFT

    # Memory: at each minute, and its growth from minute 5 (minute 1 in a run
    # shorter than ten minutes) to the stop.
    mb = lambda t: series.at(t, "rss_kb") / 1024.0
    with open(a.memory_csv, "a") as f:
        for m in range(int(wall // 60) + 1):
            f.write(f"{a.key},{m},{mb(m * 60.0):.1f}\n")
    base = 5 if wall >= 600 else 1
    growth = mb(series.end()) - mb(base * 60.0)

    # CPU per recorded second, and the rise of the line fitted through the
    # minutes' figures over the run.
    cps = lambda b, e: (series.at(e, "cpu") - series.at(b, "cpu")) / (e - b)
    per_minute_cpu = [((b + e) / 2, cps(b, e)) for b, e in minutes]
    cpu_mean = statistics.fmean(c for _, c in per_minute_cpu)
    cpu_rise = 100.0 * fitted_rise(per_minute_cpu) / cpu_mean if cpu_mean > 0 else 0.0

    def load_at(t):
        if not load:
            return "-"
        return min(load, key=lambda row: abs(row[0] - t))[1]

    duration_gap = a.duration - wall

    cols = [span_name(b, e, window) for b, e in spans]
    print(f"### {a.name}")
    print()
    print(f"Recorded {wall:.1f} s; windows of {window:.0f} s.")
    print()
    print("| measure | goal | " + " | ".join(cols) + " | whole run | met |")
    print("|---|---|" + "---:|" * len(cols) + "---:|---|")

    def row(measure, goal, cells, run, met):
        print(f"| {measure} | {goal} | " + " | ".join(cells) + f" | {run} | {met} |")

    row("frames delivered", f">= {DELIVERED_RUN:.0f} % over the run",
        [f"{delivered(b, e):.1f} %" for b, e in spans], f"{run_delivered:.1f} %",
        yes(run_delivered >= DELIVERED_RUN))
    row("worst minute delivered", f"no minute below {DELIVERED_MINUTE:.0f} %",
        [worst_minute_in(b, e) for b, e in spans],
        f"{worst_minute[0]:.1f} % (minute {worst_minute[1]} of {len(minutes)})",
        yes(worst_minute[0] >= DELIVERED_MINUTE))
    by_window = {int(w["window"]): w for w in windows}
    row("A/V offset, median (worst), ms", f"within ±{OFFSET_LIMIT:.0f} ms throughout",
        [f"{by_window[i]['median']} ({by_window[i]['worst']})" if i in by_window else "-"
         for i in range(1, len(spans) + 1)],
        f"worst {worst_offset:.0f} ms" if worst_offset is not None else "not measured",
        yes(offset_ok))
    row("A/V pairs (flash and beep) found", "one a second",
        [by_window[i]["pairs"] if i in by_window else "-" for i in range(1, len(spans) + 1)],
        drift.get("pairs", "-") if drift else "-", "")
    row("A/V offset trend", f"none: the fitted line moves under {OFFSET_DRIFT:.0f} ms",
        ["" for _ in spans], f"{drift_ms} ms" if drift_ms != "n/a" else "not measured",
        yes(drift_ok))
    row("memory (RSS) at the window's end, MB", "", [f"{mb(e):.1f}" for _, e in spans],
        f"{mb(0):.1f} at the start", "")
    row(f"memory growth from minute {base} to the end", f"under {MEMORY_GROWTH:.0f} MB",
        ["" for _ in spans], f"{growth:+.1f} MB", yes(growth < MEMORY_GROWTH))
    row("CPU s per recorded s", f"no upward trend (rise under {CPU_RISE:.0f} %)",
        [f"{cps(b, e):.3f}" for b, e in spans],
        f"{cps(0.0, series.end()):.3f}, fitted rise {cpu_rise:+.1f} %",
        yes(cpu_rise < CPU_RISE))
    row("load (1 min) at the window's start", "", [load_at(b) for b, _ in spans],
        f"{load_at(wall)} at the end", "")
    row("file's duration against the wall clock", f"within {DURATION_LIMIT} s",
        ["" for _ in spans], f"{a.duration:.2f} s vs {wall:.2f} s ({duration_gap:+.2f} s)",
        yes(abs(duration_gap) <= DURATION_LIMIT))
    print()


if __name__ == "__main__":
    main()
