#pragma once
// Where the region markers go: the four edge windows around the marked
// rectangle, the rectangle the marker window stands for, and the saved
// region clipped to the desktop. Pure functions.

#include "recorder/region/screenrect.h"

#include <QRect>

#include <array>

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

} // namespace recorder
