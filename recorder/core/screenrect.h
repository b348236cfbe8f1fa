#pragma once
// The recorder's one rectangle of the desktop: left, top, right, bottom in
// screen pixels, right and bottom just past the last pixel, as the settings
// keep the capture area (xTop, yTop, xBottom, yBottom). Converted to a QRect
// only where Qt or X11 takes one.

#include <QRect>

#include <cstdlib>

namespace recorder {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return std::abs(right - left); }
    int height() const { return std::abs(bottom - top); }
    bool operator==(const ScreenRect&) const = default;
    // Not empty and not turned inside out.
    bool valid() const { return left < right && top < bottom; }

    static ScreenRect fromQRect(const QRect& r) {
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
};

} // namespace recorder
