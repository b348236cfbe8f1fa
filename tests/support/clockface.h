#pragma once
// A picture of the wall clock for recordings under test: a grid of large
// black and white cells that spells the milliseconds of CLOCK_REALTIME, laid
// out by proportion of the picture so that it reads back after scaling to any
// size and aspect, lossy encoding and chroma subsampling.
//
// The grid has 12 columns and 8 rows. Each bit takes two cells side by side,
// white-black for a one and black-white for a zero, so every bit is read by
// comparing two neighbouring cells and never against a fixed grey level. The
// 48 bits carry the time modulo 2^24 ms (about four hours and a half) and a
// 24-bit CRC of it: a picture that is not a whole, single code (noise, a
// flat frame, two codes blended) reads as no value rather than a wrong time.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace testsupport {

constexpr int clockFaceColumns = 12;
constexpr int clockFaceRows = 8;
// The time is drawn modulo this many milliseconds.
constexpr qint64 clockFaceModulo = qint64(1) << 24;

// The wall clock now, in milliseconds of CLOCK_REALTIME since the epoch.
qint64 wallClockMs();

// The cells of the code for `ms` in a picture of `size`: the rectangles that
// are white (the rest of the picture is black). The cells tile the picture.
QVector<QRect> clockFaceWhiteCells(qint64 ms, QSize size);

// The code for `ms` filling a picture of `size` (Format_RGB32).
QImage renderClockFace(qint64 ms, QSize size);

// The time a picture shows, in full milliseconds since the epoch: the drawn
// value is taken to be the one nearest `nearMs` (which must lie within two
// hours of it). No value when the picture holds no intact code.
std::optional<qint64> readClockFace(const QImage& frame, qint64 nearMs);

// The clock in the first and the last video frame of a media file.
struct ClockSpan {
    std::optional<qint64> firstMs, lastMs;
    int frames = 0; // video frames decoded; 0 when the file could not be read
};
ClockSpan readClockSpan(const QString& file, qint64 nearMs);

// The clock of every video frame of a media file, in order; no value for a
// frame that holds no intact code. Empty when the file cannot be read.
std::vector<std::optional<qint64>> readClockFrames(const QString& file, qint64 nearMs);

} // namespace testsupport
