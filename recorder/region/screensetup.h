#pragma once
// The screen set-up: which monitors there are, which one is the second, the
// desktop rectangle and the display scale factors. The rule is a pure
// function of what the desktop reports; runScreenSetup() (regionpanel) feeds
// it from the running desktop.

#include "recorder/region/screenrect.h"

#include <QVector>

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

// The monitor nearest a point (inside counts as distance 0); -1 when there
// is none.
int nearestMonitor(const QVector<MonitorArea>& monitors, int x, int y);

} // namespace recorder
