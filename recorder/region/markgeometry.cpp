#include "recorder/region/markgeometry.h"

#include <algorithm>
#include <cstdlib>

namespace recorder {

std::array<QRect, 4> edgeWindowRects(const ScreenRect& m) {
    constexpr int T = kEdgeThickness;
    constexpr int E = kEdgeInset;
    const int sideHeight = std::abs(m.bottom - m.top - 2 * E);
    const int topWidth = std::abs(m.right - m.left - 2 * E);
    return {QRect(m.left, m.top + E, T, sideHeight), QRect(m.right - T, m.top + E, T, sideHeight),
            QRect(m.left + E, m.top, topWidth, T), QRect(m.left + E, m.bottom - T, topWidth, T)};
}

ScreenRect clippedToDesktop(const ScreenRect& w, const ScreenRect& d) {
    return {std::max(w.left, d.left), std::max(w.top, d.top), std::min(w.right, d.right),
            std::min(w.bottom, d.bottom)};
}

ScreenRect shrunkByOne(const ScreenRect& w) {
    return {w.left + 1, w.top + 1, w.right - 1, w.bottom - 1};
}

} // namespace recorder
