#pragma once
// A rectangle of the desktop as the capture-region code keeps it: left, top,
// right, bottom in screen pixels, right and bottom just past the last pixel.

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

    static ScreenRect fromQRect(const QRect& r) {
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
};

} // namespace recorder
