/*
 * Rectangle arithmetic between desktop coordinates and a shared screen's stream pictures.
 * desktopPlace() corrects the portal's monitor rectangle. streamArea() clips an area to that
 * monitor and scales it into picture pixels. fitted(), outputSize() and offMonitor() decide how an
 * area that reaches past the monitor is moved, sized and padded.
 */
#include "platform/capture/streamarea.h"

#include <algorithm>
#include <cmath>

namespace platform::capture {

QRect desktopPlace(const QRect& portalPlace, const QVector<QRect>& monitors) {
    if (portalPlace.isEmpty() || monitors.contains(portalPlace))
        return portalPlace;
    for (const QRect& m : monitors) {
        // Only a monitor with the same top left corner that is strictly smaller in both directions
        // can be the one the portal measured in pixels.
        if (m.isEmpty() || m.topLeft() != portalPlace.topLeft() ||
            m.width() >= portalPlace.width() || m.height() >= portalPlace.height())
            continue;
        // The same shape: the two scales agree within a pixel's worth.
        const double sx = double(portalPlace.width()) / m.width();
        const double sy = double(portalPlace.height()) / m.height();
        // For example, a portal place of 2880x1800 against a 1920x1200 monitor gives sx = sy =
        // 1.5, a match. Against 1920x1080, |1.5 - 1.667| * 1920 = 320 > 1.5, so that monitor is
        // skipped.
        if (std::abs(sx - sy) * std::max(m.width(), m.height()) <= sx)
            return m;
    }
    return portalPlace;
}

StreamArea streamArea(const QRect& area, const QRect& place, const QSize& picture) {
    StreamArea result;
    if (picture.isEmpty())
        return result;
    const QRect monitor = place.isEmpty() ? QRect(QPoint(0, 0), picture) : place;
    result.desktop = area.isEmpty() ? monitor : area.intersected(monitor);
    if (result.desktop.isEmpty())
        return {};
    // For example, a place of 1920x1080 at the origin with 3840x2160 pictures gives sx = sy = 2.
    // An area of (100,50,200,100) then becomes left 200, top 100, right 600, bottom 300, that is
    // picture rect (200,100,400,200).
    const double sx = double(picture.width()) / monitor.width();
    const double sy = double(picture.height()) / monitor.height();
    // Edges, exclusive on the right and at the bottom.
    const double left = (result.desktop.left() - monitor.left()) * sx;
    const double top = (result.desktop.top() - monitor.top()) * sy;
    const double right = (result.desktop.left() + result.desktop.width() - monitor.left()) * sx;
    const double bottom = (result.desktop.top() + result.desktop.height() - monitor.top()) * sy;
    // A hair of tolerance, so that exact scales do not grow a pixel.
    constexpr double kSlack = 1e-6;
    // Floor on the near edges and ceil on the far ones round outwards. Without the slack, a
    // product such as 199.9999999 would floor to 199 and add a pixel.
    const int l = std::clamp(int(std::floor(left + kSlack)), 0, picture.width());
    const int t = std::clamp(int(std::floor(top + kSlack)), 0, picture.height());
    const int r = std::clamp(int(std::ceil(right - kSlack)), 0, picture.width());
    const int b = std::clamp(int(std::ceil(bottom - kSlack)), 0, picture.height());
    result.picture = QRect(l, t, r - l, b - t);
    if (result.picture.isEmpty())
        return {};
    return result;
}

QRect fitted(const QRect& area, const QRect& place) {
    if (area.isEmpty() || place.isEmpty() || area.width() > place.width() ||
        area.height() > place.height() || !area.intersects(place))
        return area;
    QRect moved = area;
    // With a place of (0,0,1920,1080) and an area of (1,0,1920,1080), the left edge is clamped to
    // at most 1919 - 1920 + 1 = 0, so the area moves back by one pixel.
    moved.moveLeft(std::clamp(area.left(), place.left(), place.right() - area.width() + 1));
    moved.moveTop(std::clamp(area.top(), place.top(), place.bottom() - area.height() + 1));
    return moved;
}

QSize outputSize(const QRect& area, const QRect& place) {
    if (place.isEmpty())
        return {};
    return area.intersected(place).isEmpty() ? place.size() : area.size();
}

QMargins offMonitor(const QRect& area, const QRect& place) {
    const QRect shown = area.intersected(place);
    if (place.isEmpty() || shown.isEmpty())
        return {};
    // For example, an area of (-10,0,100,50) on a place of (0,0,1920,1080) shows (0,0,90,50),
    // giving a left margin of 10 and zero on the other sides.
    return QMargins(shown.left() - area.left(), shown.top() - area.top(),
                    area.right() - shown.right(), area.bottom() - shown.bottom());
}

} // namespace platform::capture
