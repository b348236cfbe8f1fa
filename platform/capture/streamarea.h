#pragma once
// Where an area of the desktop lies in the pictures of a shared screen's
// stream. The portal says where the shared monitor lies on the desktop (its
// place, in the compositor's coordinates); the stream's pictures may hold
// more pixels than that (a scaled output gives its own pixels), so an area
// is moved to the monitor's origin and scaled by picture size / place size.
// Plain arithmetic, no GStreamer.

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QVector>

namespace platform::capture {

struct StreamArea {
    QRect desktop; // the part of the area the monitor shows, desktop coordinates
    QRect picture; // the same part in the stream's pictures, pixels
    bool isEmpty() const { return desktop.isEmpty() || picture.isEmpty(); }
};

// Where the monitor the portal says lies at `portalPlace` lies in the
// desktop's own coordinates (those of its windows and of the capture
// rectangle), given the desktop's `monitors`. Some portals give a scaled
// output's size in its pixels rather than in the desktop's coordinates: the
// monitor at the same origin with the same shape, but smaller, is the one
// shared then. `portalPlace` itself when a monitor matches it, none has its
// origin and shape, or it is empty.
QRect desktopPlace(const QRect& portalPlace, const QVector<QRect>& monitors);

// `area` (desktop coordinates; empty: the whole monitor) on the monitor at
// `place` (empty: the pictures' own size at the desktop's origin) whose
// pictures are `picture` pixels. The part outside the monitor is left out;
// the picture rectangle is rounded outwards to whole pixels and stays inside
// the picture. Empty when the area and the monitor do not meet.
StreamArea streamArea(const QRect& area, const QRect& place, const QSize& picture);

// `area` moved back onto the monitor at `place` when it reaches past an edge
// but fits on it (the engine moves a rectangle at the screen's top left
// edge a pixel in, so a whole-screen area reaches a pixel past the right
// edge); otherwise `area` as it is.
QRect fitted(const QRect& area, const QRect& place);

// The size the pictures of `area` leave the source at: the area's own (so a
// recording of a scaled output has the size of the area the user chose),
// the whole monitor's when the area is empty or off the monitor. Empty when
// the place is not known: the pictures keep the size they are cut to.
QSize outputSize(const QRect& area, const QRect& place);

// The parts of `area` beyond the edges of the monitor at `place`, desktop
// pixels on each side: black in the pictures, which keep the area's size (an
// area larger than the monitor). None when the area is empty or off the
// monitor, or the place is not known.
QMargins offMonitor(const QRect& area, const QRect& place);

} // namespace platform::capture
