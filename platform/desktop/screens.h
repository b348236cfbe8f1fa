#pragma once
// Monitors of the desktop.

#include <QRect>
#include <QVector>

namespace platform {

// Number of monitors (at least 1 while a display is open).
int monitorCount();

// Monitor rectangles in desktop pixels, the primary monitor first.
QVector<QRect> monitorRects();

} // namespace platform
