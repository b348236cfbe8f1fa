#!/usr/bin/env python3
"""New pictures in a recording of a picture that moves in every frame.

    new_frames.py FILE

Decodes the file's video and measures how much each frame differs from the
one before it (the mean luma of their difference). A frame of new content
differs about as much as the picture moves in one step; a frame that repeats
the one before differs only by the encoder's refinement of the same picture.
A frame counts as new when it differs by more than 40 % of the larger
differences in the file (their 90th percentile), and at least by one luma
step on average; the first frame is new. Prints:

    frames=<n> new=<n> step=<typical difference of a new frame> cut=<threshold>
"""

import subprocess
import sys


def differences(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-f", "lavfi", "-i",
         f"movie={path},tblend=all_mode=difference,signalstats",
         "-show_entries", "frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"],
        check=True, capture_output=True, text=True).stdout
    values = []
    for line in out.splitlines():
        try:
            values.append(float(line.strip().strip(",")))
        except ValueError:
            continue
    return values


def count_new(diffs, share=0.4, floor=1.0):
    """(new frames, typical step, threshold) of a file whose frame-to-frame
    differences are DIFFS (one fewer than its frames)."""
    if not diffs:
        return 1, 0.0, floor
    ranked = sorted(diffs)
    step = ranked[min(len(ranked) - 1, int(len(ranked) * 0.9))]
    cut = max(floor, share * step)
    return 1 + sum(1 for d in diffs if d > cut), step, cut


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: new_frames.py FILE")
    diffs = differences(sys.argv[1])
    new, step, cut = count_new(diffs)
    print(f"frames={len(diffs) + 1} new={new} step={step:.2f} cut={cut:.2f}")


if __name__ == "__main__":
    main()
