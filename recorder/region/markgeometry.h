#pragma once
// Where the region markers go: the four edge windows around the marked
// rectangle, the rectangle the marker window stands for, and the saved
// region clipped to the desktop. Pure functions.

#include "recorder/core/screenrect.h"

#include <QRect>

#include <QVector>

#include <array>
#include <optional>

namespace recorder {

inline constexpr int kEdgeThickness = 4; // T
inline constexpr int kEdgeInset = 2;     // E

enum EdgeIndex { Side1 = 0, Side2 = 1, Top1 = 2, Top2 = 3 };

// Position and size of each edge window (x, y, width, height), in the order
// Side1 (left), Side2 (right), Top1 (top), Top2 (bottom).
std::array<QRect, 4> edgeWindowRects(const ScreenRect& mark);

// The saved region for a marker window at `window`: clipped to `desktop`.
ScreenRect clippedToDesktop(const ScreenRect& window, const ScreenRect& desktop);

// The marked rectangle shown while the marker window moves: 1 pixel inside.
ScreenRect shrunkByOne(const ScreenRect& window);

// Where a window of the recorder steps aside while the screen inside
// `recorded` is recorded: the top-left corner nearest its place (`frame`)
// that keeps it whole on one monitor and at least `gap` pixels away from
// the recorded rectangle; nullopt when no monitor has room beside it.
std::optional<QPoint> placeAside(const QRect& frame, const QRect& recorded,
                                 const QVector<QRect>& monitors, int gap);

} // namespace recorder

namespace recorder {

inline constexpr int kCornerMarkerSize = 14;
inline constexpr int kCornerMinDistance = 10;

// A drag of the blue (upper-left) corner marker to `topLeft` that would bring
// the corners within 10 pixels of each other; only refused while the
// rectangle is not a picked window's (`autoWnd` 0) and the other corner lies
// beyond 10 on both axes.
bool leftMarkerMoveRefused(const QPoint& topLeft, const ScreenRect& mark, int autoWnd);
// The same for the red (lower-right) marker.
bool rightMarkerMoveRefused(const QPoint& topLeft, const ScreenRect& mark, int autoWnd);

// Where the markers go after a drop of the drag target: the blue one outside
// the region's upper-left corner (at the screen edge when there is no room),
// the red one outside its lower-right corner (inside when there is no room).
struct MarkerPlaces {
    QPoint left;
    QPoint right;
};
MarkerPlaces markerPlaces(const ScreenRect& mark, const ScreenRect& desktop);

// Where the markers are parked on the panel (window and client rectangles).
MarkerPlaces parkedMarkerPlaces(const QRect& panelWindow, const QSize& panelClient);

// `Fullscreen` after the red marker's release: a region more than 10 pixels
// inside the monitor it names is no longer that monitor's whole screen.
int fullscreenAfterRelease(int fullscreen, const ScreenRect& region, const ScreenRect& primary,
                           const ScreenRect& second);

} // namespace recorder
