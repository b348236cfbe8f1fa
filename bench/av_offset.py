#!/usr/bin/env python3
"""Audio/video offset in a recording of a clip that flashes white and beeps
together once a second.

    av_offset.py FILE WINDOW_SECONDS

Finds each flash (the frame whose mean luma jumps above the middle of the
file's dark and bright levels) and each beep (the first 2 ms block whose
level rises to within 15 dB of the loudest), pairs every flash with the beep
nearest to it (within half a second) and prints, for the pairs in the first
and in the last WINDOW_SECONDS of the file (each end read on its own):

    start=<median ms> start_worst=<ms> start_pairs=<n> end=<median ms> end_worst=<ms> end_pairs=<n> span=<s>

An offset is the beep's time minus the flash's time: positive when the sound
comes after the picture. The times are the ones the file gives each frame
and each block of samples, so a gap in either stream shows.
"""

import statistics
import subprocess
import sys


def probe(source, tag):
    """(time, value) of each frame the lavfi graph SOURCE puts out."""
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-f", "lavfi", "-i", source, "-show_entries",
         "frame=pts_time:frame_tags=" + tag, "-of", "csv=p=0"],
        check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        parts = line.split(",")
        if len(parts) < 2 or parts[0] in ("", "N/A"):
            continue
        try:
            value = float(parts[1])
        except ValueError:  # "-inf" reads fine; anything else is not a level
            continue
        rows.append((float(parts[0]), value))
    return rows


def onsets(rows, threshold, quiet=0.5):
    """Times where the value rises above THRESHOLD after QUIET seconds below it."""
    found = []
    last_above = None
    for t, v in rows:
        if v > threshold:
            if last_above is None or t - last_above > quiet:
                found.append(t)
            last_above = t
    return found


def summary(offsets):
    if not offsets:
        return "n/a", "n/a", 0
    worst = max(offsets, key=abs)
    return f"{statistics.median(offsets):.0f}", f"{worst:.0f}", len(offsets)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: av_offset.py FILE WINDOW_SECONDS")
    path, window = sys.argv[1], float(sys.argv[2])
    duration = float(subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
        check=True, capture_output=True, text=True).stdout.strip())
    # Only the two ends are read: a ten-minute file takes long to scan whole.
    start = measure(path, 0, window + 1, "start")
    end = measure(path, max(0.0, duration - window - 1), duration + 1, "end")
    print(f"start={start[0]} start_worst={start[1]} start_pairs={start[2]} "
          f"end={end[0]} end_worst={end[1]} end_pairs={end[2]} span={duration:.0f}")


def measure(path, begin, end, what):
    """Offsets summary of the flashes and beeps between BEGIN and END seconds."""
    cut = f":seek_point={begin:.3f}" if begin > 0 else ""
    trim = f"trim=start={begin:.3f}:end={end:.3f}"
    video = probe(f"movie={path}{cut},{trim},signalstats", "lavfi.signalstats.YAVG")
    audio = probe(f"amovie={path}{cut},a{trim},aformat=channel_layouts=mono,"
                  "asetnsamples=n=96:p=0,astats=metadata=1:reset=1",
                  "lavfi.astats.Overall.RMS_level")
    if not video or not audio:
        sys.exit(f"{path}: no video or no sound at the {what}")
    levels = sorted(v for _, v in video)
    dark, bright = levels[0], levels[-1]
    if bright - dark < 50:
        sys.exit(f"{path}: no flashes at the {what} (luma {dark:.0f}..{bright:.0f})")
    # A stream read from a seek point starts where it can, maybe inside a
    # flash or a beep: the first half second counts as lead-in only.
    flashes = [t for t in onsets(video, (dark + bright) / 2) if t >= begin + 0.5]
    loudest = max(v for _, v in audio)
    beeps = [t for t in onsets(audio, loudest - 15) if t >= begin + 0.5]
    offsets = []
    for f in flashes:
        near = min(beeps, key=lambda b: abs(b - f), default=None)
        if near is not None and abs(near - f) < 0.5:
            offsets.append((near - f) * 1000)
    return summary(offsets)

if __name__ == "__main__":
    main()
