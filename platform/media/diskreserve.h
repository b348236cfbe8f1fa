#pragma once
// Room kept free on the disk a recording is written to. A container that
// indexes its file as it ends (AVI's OpenDML indexes, the MP4 random-access
// index) needs a little room after the last picture: a disk filled to the
// last byte leaves it without the index of its last part, and players then
// lose up to a gigabyte of pictures. So the file writer stops the recording
// with a full-disk error while some room is still left, and the streams
// end into it.

#include <QtGlobal>

#include <gst/gst.h>

namespace platform::media {

// The room kept on a file system of `totalBytes`: 512 MiB (what the
// multiplexer's queues may still hold of large uncompressed pictures, with
// its indexes), or an eighth of a smaller one.
qint64 diskReserveFor(qint64 totalBytes);

// Watches what `filesink` writes: once the free room of the file system of
// its file falls below the reserve, the sink reports a full disk (once), and
// the graph's error handling ends the streams, whose last writes go into
// the room kept.
void keepDiskReserve(GstElement* filesink);

} // namespace platform::media
