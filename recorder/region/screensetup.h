#pragma once
// The screen set-up: which monitors there are, which one is the second, the
// desktop rectangle and the display scale factors. The rule is a pure
// function of what the desktop reports; runScreenSetup() (regionpanel) feeds
// it from the running desktop.

#include "recorder/core/screenrect.h"

#include <QVector>

#include <optional>

namespace recorder {

struct MonitorArea {
    ScreenRect rect; // the monitor
    ScreenRect work; // its part of the work area
};

struct ScreenSetupInputs {
    QVector<MonitorArea> monitors; // the primary first
    int screenSetting = 0;         // `Screen`: 1 basic video set-up
    ScreenRect savedRegion;        // xTop, yTop, xBottom, yBottom
    double devicePixelRatio = 1.0; // device pixels per logical pixel
};

struct ScreenSetup {
    ScreenRect DesktopRect; // the primary monitor's size from the desktop's origin
    ScreenRect PrimaryMonitorRect;
    ScreenRect PrimaryMonitorWork;
    ScreenRect SecondMonitorRect;
    ScreenRect SecondMonitorWork;
    int MonitorCount = 1;
    bool forceMonitor1 = false; // `Monitor` := 1
    float WidthScale = 1.0f;
    float HeightScale = 1.0f;
    bool ScalingActive = false;
};

ScreenSetup screenSetup(const ScreenSetupInputs& in);

// The monitor a motion search looks at, numbered as `Monitor` counts them
// (1 the primary, 2 the second; later monitors by their place in the list).
struct SearchMonitor {
    int number = 1;
    ScreenRect work;       // its work area (device pixels)
    bool ofPicked = false; // chosen because the picked window lies on it
};

// The monitor that holds most of the picked window's frame; without a
// picked window (or one on no monitor) the one `monitorSetting` names.
SearchMonitor searchMonitor(const ScreenSetup& setup, const QVector<MonitorArea>& monitors,
                            const std::optional<ScreenRect>& pickedFrame, int monitorSetting);

// The monitor nearest a point (inside counts as distance 0); -1 when there
// is none.
int nearestMonitor(const QVector<MonitorArea>& monitors, int x, int y);

} // namespace recorder
