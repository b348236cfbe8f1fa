/*
 * Derives the monitor layout used by the region code from the monitors the desktop reports, and
 * picks the monitor a motion search covers. screenSetup names the primary and second monitors,
 * sets the desktop rectangle and the scale factors, and decides when the Monitor setting must be
 * forced to 1, using nearestMonitor to rank monitors by distance to a point. searchMonitor prefers
 * the monitor under most of the picked window's frame, and otherwise falls back to the setting.
 */
#include "recorder/region/screensetup.h"

#include <QRect>

#include <algorithm>
#include <limits>

namespace recorder {

int nearestMonitor(const QVector<MonitorArea>& monitors, int x, int y) {
    int best = -1;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int i = 0; i < monitors.size(); ++i) {
        const ScreenRect& r = monitors[i].rect;
        // Distance on each axis to the rectangle's nearest pixel, with right and bottom exclusive,
        // so x equal to right is one pixel outside. Example: a rect spanning x 0..1920 and x 1925
        // give dx 6.
        const long long dx = x < r.left ? r.left - x : (x >= r.right ? x - r.right + 1 : 0);
        const long long dy = y < r.top ? r.top - y : (y >= r.bottom ? y - r.bottom + 1 : 0);
        const long long d = dx * dx + dy * dy;
        // The strict comparison keeps the earliest monitor on ties; an empty list returns -1.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

SearchMonitor searchMonitor(const ScreenSetup& setup, const QVector<MonitorArea>& monitors,
                            const std::optional<ScreenRect>& pickedFrame, int monitorSetting) {
    SearchMonitor m;
    if (pickedFrame) {
        const QRect frame = pickedFrame->toQRect().normalized();
        int best = -1;
        long long bestArea = 0;
        for (int i = 0; i < monitors.size(); ++i) {
            const QRect part = frame.intersected(monitors[i].rect.toQRect());
            // The overlap area is computed in 64 bits. A frame touching no monitor leaves best at
            // -1, and the code falls through to the setting.
            const long long area = part.isEmpty() ? 0 : 1LL * part.width() * part.height();
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
        if (best >= 0) {
            const MonitorArea& on = monitors[best];
            // Numbered the way the Monitor setting counts: 1 or 2 when the rectangle equals the
            // primary or the second, otherwise its list position plus one.
            m.number = on.rect == setup.PrimaryMonitorRect  ? 1
                       : on.rect == setup.SecondMonitorRect ? 2
                                                            : best + 1;
            m.work = on.work;
            m.ofPicked = true;
            return m;
        }
    }
    // Any setting other than 1 asks for the second monitor, which is used only when more than one
    // monitor exists.
    const bool second = monitorSetting != 1 && setup.MonitorCount > 1;
    m.number = second ? 2 : 1;
    m.work = second ? setup.SecondMonitorWork : setup.PrimaryMonitorWork;
    return m;
}

ScreenSetup screenSetup(const ScreenSetupInputs& in) {
    ScreenSetup s;
    // With no monitors, every field keeps its default.
    if (in.monitors.isEmpty())
        return s;
    const ScreenRect& first = in.monitors.first().rect;
    const int screenWidth = first.width();
    const int screenHeight = first.height();
    // The desktop rectangle is the first monitor's size placed at the origin, whatever the
    // monitor's real position.
    s.DesktopRect = {0, 0, screenWidth, screenHeight};
    s.PrimaryMonitorRect = first;
    s.PrimaryMonitorWork = in.monitors.first().work;

    // Screen setting 1 treats the set-up as a single monitor and forces Monitor to 1, however many
    // monitors exist.
    if (in.screenSetting == 1) {
        s.MonitorCount = 1;
        s.forceMonitor1 = true;
    } else {
        s.MonitorCount = int(in.monitors.size());
        if (s.MonitorCount > 1) {
            // The primary is the monitor nearest the centre of the desktop rectangle. The second
            // is the one nearest a point far to the right, or far to the left when that is the
            // primary. Example: two 1920x1080 monitors at x 0 and 1920; (960,540) picks the first
            // and (20000,500) the second.
            const int primary = nearestMonitor(in.monitors, screenWidth / 2, screenHeight / 2);
            s.PrimaryMonitorRect = in.monitors[primary].rect;
            s.PrimaryMonitorWork = in.monitors[primary].work;
            int other = nearestMonitor(in.monitors, 20000, 500);
            if (other == primary)
                other = nearestMonitor(in.monitors, -20000, 500);
            if (other >= 0 && other != primary) {
                s.SecondMonitorRect = in.monitors[other].rect;
                s.SecondMonitorWork = in.monitors[other].work;
            } else {
                // When no distinct second monitor is found, the set-up counts as one monitor.
                s.MonitorCount = 1;
                s.forceMonitor1 = true;
            }
        }
        if (s.MonitorCount == 1) {
            const ScreenRect& d = s.DesktopRect;
            const ScreenRect& r = in.savedRegion;
            // With one monitor, a saved region with any coordinate outside the desktop rectangle
            // forces Monitor to 1.
            if (r.left < d.left || r.left > d.right || r.right < d.left || r.right > d.right ||
                r.top < d.top || r.top > d.bottom || r.bottom < d.top || r.bottom > d.bottom)
                s.forceMonitor1 = true;
        }
    }

    // Scale factors come from the device pixel ratio only with a single monitor; a ratio of zero
    // or less keeps the factors at 1.
    if (s.MonitorCount == 1 && in.devicePixelRatio > 0) {
        s.WidthScale = float(in.devicePixelRatio);
        s.HeightScale = float(in.devicePixelRatio);
        s.ScalingActive = s.WidthScale != 1.0f || s.HeightScale != 1.0f;
    }
    return s;
}

} // namespace recorder
