#!/usr/bin/env python3
"""Audio/video offset in a recording of a clip that flashes white and beeps
together once a second.

    av_offset.py FILE WINDOW_SECONDS
    av_offset.py FILE --every WINDOW_SECONDS

Finds each flash (the frame whose mean luma, in the middle of the picture,
jumps above the middle of the dark and bright levels around it) and each beep
(the first 2 ms block whose level rises to within 15 dB of the loudest
around it), pairs every flash with the beep nearest to it (within half a
second) and prints, for the pairs in the first and in the last
WINDOW_SECONDS of the file (each end read on its own):

    start=<median ms> start_worst=<ms> start_pairs=<n> end=<median ms> end_worst=<ms> end_pairs=<n> span=<s>

With --every, the whole file is read once and cut into windows of
WINDOW_SECONDS, a line each, followed by how far the offset moved over the
file (the line fitted through every pair's offset against its time, from the
first pair to the last):

    window=<k> from=<s> to=<s> median=<ms> worst=<ms> pairs=<n>
    ...
    drift=<ms> pairs=<n> span=<s>

An offset is the beep's time minus the flash's time: positive when the sound
comes after the picture. The times are the ones the file gives each frame
and each block of samples, so a gap in either stream shows.
"""

import bisect
import statistics
import subprocess
import sys
from array import array


class Levels:
    """The time and the level of each frame of one stream, in file order."""

    def __init__(self):
        self.times = array("d")
        self.values = array("d")

    def between(self, begin, end):
        """(time, level) of the frames from BEGIN to END seconds."""
        lo = bisect.bisect_left(self.times, begin)
        hi = bisect.bisect_left(self.times, end)
        return list(zip(self.times[lo:hi], self.values[lo:hi]))


def read_levels(command, parse):
    """Levels of each frame COMMAND prints, PARSE finding (time, level) in a
    line or None. Read as it comes: a whole hour of 2 ms blocks is kept in two
    plain arrays."""
    levels = Levels()
    with subprocess.Popen(command, stdout=subprocess.PIPE, text=True) as p:
        for line in p.stdout:
            got = parse(line)
            if got is None:
                continue
            t, value = got
            # Frames come in time order; one that does not is left out.
            if levels.times and t < levels.times[-1]:
                continue
            levels.times.append(t)
            levels.values.append(value)
    if p.returncode:
        sys.exit(f"{command[0]} failed on {' '.join(command[1:])}")
    return levels


def level(text):
    """A level as a number; "-inf" reads fine, anything else is not a level."""
    try:
        return float(text)
    except ValueError:
        return None


def probe_video(path, start, begin, end):
    """Mean luma, in the middle of the picture, of each frame of FILE (whose
    first frame is at START seconds); only from BEGIN to END when given."""
    cut = ""
    if begin is not None:
        # A seek point counts from the file's start, the frames' times do not.
        seek = f":seek_point={begin - start:.3f}" if begin > start else ""
        cut = f"{seek},trim=start={begin:.3f}:end={end:.3f}"

    def parse(line):
        parts = line.strip().split(",")
        if len(parts) < 2 or parts[0] in ("", "N/A"):
            return None
        value = level(parts[1])
        return None if value is None else (float(parts[0]), value)

    # The middle of the picture is enough to see a flash, and far cheaper to
    # measure than a whole large picture.
    return read_levels(
        ["ffprobe", "-v", "error", "-f", "lavfi", "-i",
         f"movie={path}{cut},crop=iw/2:ih/2,signalstats", "-show_entries",
         "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"], parse)


def probe_audio(path, begin, end):
    """Sound level of each 2 ms block of FILE; only from BEGIN to END when
    given. Read by ffmpeg itself, which takes a change of the sound's format
    along the file (an MPEG program stream's first frames) in its stride."""
    seek, cut = [], ""
    if begin is not None:
        seek = ["-ss", f"{begin:.3f}"]
        cut = f"atrim=start={begin:.3f}:end={end:.3f},"
    current = [None]

    def parse(line):
        if line.startswith("frame:"):
            current[0] = float(line.rsplit("pts_time:", 1)[1])
            return None
        if line.startswith("lavfi.astats.Overall.RMS_level=") and current[0] is not None:
            value = level(line.split("=", 1)[1])
            return None if value is None else (current[0], value)
        return None

    return read_levels(
        # Only a failure is told: a damaged frame (the first after a seek
        # into a program stream) or a time out of order is passed over.
        ["ffmpeg", "-v", "fatal", "-nostdin", *seek, "-copyts", "-i", path, "-map", "0:a:0",
         "-af", f"{cut}aformat=channel_layouts=mono,asetnsamples=n=96:p=0,"
         "astats=metadata=1:reset=1:measure_perchannel=none:measure_overall=RMS_level,"
         "ametadata=print:key=lavfi.astats.Overall.RMS_level:file=-", "-f", "null", "-"], parse)


def probe_file(path, start, begin=None, end=None):
    """Luma and sound levels of FILE, whose first frame is at START seconds;
    only those from BEGIN to END when given (times as the file gives them)."""
    return probe_video(path, start, begin, end), probe_audio(path, begin, end)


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


def pairs_in(video, audio, begin, end, settled, what):
    """(time, offset in ms) of each flash from BEGIN to END seconds and its
    beep. Levels are judged on a second either side as well, so that a beep
    just outside still pairs with its flash; nothing before SETTLED counts
    (a stream read from a seek point starts where it can, maybe inside a
    flash or a beep)."""
    frames = video.between(begin - 1, end + 1)
    blocks = audio.between(begin - 1, end + 1)
    if not frames or not blocks:
        sys.exit(f"no video or no sound in the {what}")
    levels = sorted(v for _, v in frames)
    dark, bright = levels[0], levels[-1]
    if bright - dark < 50:
        sys.exit(f"no flashes in the {what} (luma {dark:.0f}..{bright:.0f})")
    flashes = [t for t in onsets(frames, (dark + bright) / 2)
               if t >= settled and begin <= t < end]
    loudest = max(v for _, v in blocks)
    beeps = [t for t in onsets(blocks, loudest - 15) if t >= settled]
    offsets = []
    for f in flashes:
        near = min(beeps, key=lambda b: abs(b - f), default=None)
        if near is not None and abs(near - f) < 0.5:
            offsets.append((f, (near - f) * 1000))
    return offsets


def summary(pairs):
    """Median and worst offset of (time, offset) pairs, and their number."""
    offsets = [o for _, o in pairs]
    if not offsets:
        return "n/a", "n/a", 0
    worst = max(offsets, key=abs)
    return f"{statistics.median(offsets):.0f}", f"{worst:.0f}", len(offsets)


def file_span(path):
    """(start, duration) of the file in seconds."""
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", "format=start_time,duration", "-of",
         "default=nw=1", path], check=True, capture_output=True, text=True).stdout
    fields = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    try:
        start = float(fields.get("start_time", "0"))
    except ValueError:
        start = 0.0
    return start, float(fields["duration"])


def ends(path, start, duration, window):
    """Only the two ends are read, each on its own: a long file takes long to
    scan whole."""
    def end_of(begin, end, what):
        read_from = max(start, begin - 1)
        video, audio = probe_file(path, start, read_from, end + 1)
        return summary(pairs_in(video, audio, begin, end, read_from + 0.5, f"{what} of {path}"))

    first = end_of(start, start + window, "start")
    last = end_of(max(start, start + duration - window), start + duration, "end")
    print(f"start={first[0]} start_worst={first[1]} start_pairs={first[2]} "
          f"end={last[0]} end_worst={last[1]} end_pairs={last[2]} span={duration:.0f}")


def each_window(path, start, duration, window):
    # Read whole, from the start: a seek into some files (an MPEG program
    # stream) leaves the sound decoder without its first frame.
    video, audio = probe_file(path, start)
    pairs = []
    k = 0
    while k * window < duration - 0.5:
        begin = start + k * window
        end = min(begin + window, start + duration)
        found = pairs_in(video, audio, begin, end, start + 0.5, f"window {k + 1} of {path}")
        median, worst, count = summary(found)
        print(f"window={k + 1} from={begin - start:.0f} to={end - start:.0f} median={median} "
              f"worst={worst} pairs={count}", flush=True)
        pairs += found
        k += 1
    drift = "n/a"
    if len(pairs) >= 2 and pairs[-1][0] > pairs[0][0]:
        slope = statistics.linear_regression([t for t, _ in pairs],
                                             [o for _, o in pairs]).slope
        drift = f"{slope * (pairs[-1][0] - pairs[0][0]):+.1f}"
    print(f"drift={drift} pairs={len(pairs)} span={duration:.0f}")


def main():
    args = sys.argv[1:]
    every = len(args) == 3 and args[1] == "--every"
    if len(args) != 2 and not every:
        sys.exit("usage: av_offset.py FILE WINDOW_SECONDS | "
                 "av_offset.py FILE --every WINDOW_SECONDS")
    path, window = args[0], float(args[-1])
    start, duration = file_span(path)
    if every:
        each_window(path, start, duration, window)
    else:
        ends(path, start, duration, window)


if __name__ == "__main__":
    main()
