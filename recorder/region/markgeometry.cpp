/*
 * Works out where the region-marking windows go from the marked screen rectangle: the four thin
 * edge windows, the clipped and shrunk rectangles, the two corner markers' places and drag limits,
 * whether a fullscreen setting survives a release, and where another window can step aside from
 * the recorded area. Each function only takes rectangles and returns positions, with no shared
 * state, so callers may use them in any order.
 */
#include "recorder/region/markgeometry.h"

#include <algorithm>
#include <cstdlib>

namespace recorder {

// For mark (100,100,500,400): Side1 is (100,102,4,296), Side2 starts at x 496, Top1 is
// (102,100,396,4) and Top2 starts at y 396; abs keeps sizes non-negative when the mark is narrower
// than 2*E or inverted.
std::array<QRect, 4> edgeWindowRects(const ScreenRect& m) {
    constexpr int T = kEdgeThickness;
    constexpr int E = kEdgeInset;
    const int sideHeight = std::abs(m.bottom - m.top - 2 * E);
    const int topWidth = std::abs(m.right - m.left - 2 * E);
    return {QRect(m.left, m.top + E, T, sideHeight), QRect(m.right - T, m.top + E, T, sideHeight),
            QRect(m.left + E, m.top, topWidth, T), QRect(m.left + E, m.bottom - T, topWidth, T)};
}

// The intersection of the window and the desktop, taken side by side.
ScreenRect clippedToDesktop(const ScreenRect& w, const ScreenRect& d) {
    return {std::max(w.left, d.left), std::max(w.top, d.top), std::min(w.right, d.right),
            std::min(w.bottom, d.bottom)};
}

ScreenRect shrunkByOne(const ScreenRect& w) {
    return {w.left + 1, w.top + 1, w.right - 1, w.bottom - 1};
}

} // namespace recorder

namespace recorder {

// The marker's far corner is topLeft plus 14; with mark.right 500, x 477 gives 491, which is at
// least 490, so the drag is refused.
bool leftMarkerMoveRefused(const QPoint& topLeft, const ScreenRect& mark, int autoWnd) {
    if (autoWnd != 0 || mark.right <= kCornerMinDistance || mark.bottom <= kCornerMinDistance)
        return false;
    const int right = topLeft.x() + kCornerMarkerSize;
    const int bottom = topLeft.y() + kCornerMarkerSize;
    return right >= mark.right - kCornerMinDistance || bottom >= mark.bottom - kCornerMinDistance;
}

// The red marker's own top-left is compared; with mark.left 100, x 109 is refused and x 110 is
// allowed.
bool rightMarkerMoveRefused(const QPoint& topLeft, const ScreenRect& mark, int autoWnd) {
    if (autoWnd != 0 || mark.left <= kCornerMinDistance || mark.top <= kCornerMinDistance)
        return false;
    return topLeft.x() < mark.left + kCornerMinDistance ||
           topLeft.y() < mark.top + kCornerMinDistance;
}

MarkerPlaces markerPlaces(const ScreenRect& m, const ScreenRect& desktop) {
    constexpr int S = kCornerMarkerSize;
    MarkerPlaces p;
    // With room on both sides the blue marker sits diagonally outside the corner; with m.left 5
    // and m.top 50 only the top has room, giving (0,50).
    if (m.left > S && m.top > S)
        p.left = QPoint(m.left - S, m.top - S);
    else if (m.left > S)
        p.left = QPoint(m.left, 0);
    else if (m.top > S)
        p.left = QPoint(0, m.top);
    else
        p.left = QPoint(0, 0);
    // The red marker goes outside the lower-right corner only while both desktop edges leave room;
    // otherwise it is pulled 14 pixels inside.
    if (m.right < desktop.right && m.bottom < desktop.bottom)
        p.right = QPoint(m.right, m.bottom);
    else
        p.right = QPoint(m.right - S, m.bottom - S);
    return p;
}

MarkerPlaces parkedMarkerPlaces(const QRect& panel, const QSize& client) {
    // For a 340x235 client the markers sit 100 pixels below the panel top, at 20 and 42 pixels
    // from its left.
    const int y = panel.top() + int(client.height() / 2.35);
    return {QPoint(panel.left() + client.width() / 17, y),
            QPoint(panel.left() + client.width() / 8, y)};
}

int fullscreenAfterRelease(int fullscreen, const ScreenRect& r, const ScreenRect& primary,
                           const ScreenRect& second) {
    // True when any side of the region is more than 10 pixels in from the monitor's matching side.
    const auto inside = [&r](const ScreenRect& m) {
        return r.left - m.left > kCornerMinDistance || r.top - m.top > kCornerMinDistance ||
               m.right - r.right > kCornerMinDistance || m.bottom - r.bottom > kCornerMinDistance;
    };
    // Only values 1 and 2 name a monitor; any other value is returned unchanged.
    if ((fullscreen == 1 && inside(primary)) || (fullscreen == 2 && inside(second)))
        return 0;
    return fullscreen;
}

std::optional<QPoint> placeAside(const QRect& frame, const QRect& recorded,
                                 const QVector<QRect>& monitors, int gap) {
    const QRect keepOut = recorded.adjusted(-gap, -gap, gap, gap);
    std::optional<QPoint> best;
    long long bestDistance = 0;
    for (const QRect& monitor : monitors) {
        if (frame.width() > monitor.width() || frame.height() > monitor.height())
            continue;
        // On this monitor, as near its place as it fits.
        const int x = std::clamp(frame.x(), monitor.left(), monitor.right() + 1 - frame.width());
        const int y = std::clamp(frame.y(), monitor.top(), monitor.bottom() + 1 - frame.height());
        const QPoint candidates[] = {
            {x, y},
            {keepOut.left() - frame.width(), y}, // left of the recorded rectangle
            {keepOut.right() + 1, y},            // right of it
            {x, keepOut.top() - frame.height()}, // above it
            {x, keepOut.bottom() + 1},           // below it
        };
        for (const QPoint& at : candidates) {
            const QRect placed(at, frame.size());
            if (!monitor.contains(placed) || placed.intersects(keepOut))
                continue;
            const QPoint move = at - frame.topLeft();
            // Squared distance in long long, so large offsets cannot overflow int.
            const long long distance = 1LL * move.x() * move.x() + 1LL * move.y() * move.y();
            // The strict comparison keeps the first candidate found among equal distances.
            if (!best || distance < bestDistance) {
                best = at;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace recorder
