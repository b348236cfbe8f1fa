// The screen set-up: monitors, the second monitor, the saved region's check
// and the scale factors.

#include "recorder/region/screensetup.h"

#include <gtest/gtest.h>

using namespace recorder;

namespace {

// ScreenRect here is left, top, right, bottom. The work area is the monitor with workTop lines
// taken off its top.
MonitorArea monitor(int left, int top, int width, int height, int workTop = 0) {
    return {{left, top, left + width, top + height},
            {left, top + workTop, left + width, top + height}};
}

} // namespace

// DesktopRect is the primary monitor in every case. A saved region reaching past 1920 forces
// monitor 1. The setting 1 case counts one monitor and forces monitor 1 even with two attached. A
// scale of 1.5 turns scaling on only with a single monitor.
TEST(ScreenSetup, MonitorsAndScale) {
    struct Case {
        const char* what;
        // Given in order as the monitors, an int setting, the saved region and the scale.
        ScreenSetupInputs in;
        int monitorCount;
        bool forceMonitor1;
        ScreenRect second;
        bool scaling;
    } cases[] = {
        {"one monitor",
         {{monitor(0, 0, 1920, 1080)}, 0, {10, 10, 650, 370}, 1.0},
         1,
         false,
         {},
         false},
        {"saved region off the desktop",
         {{monitor(0, 0, 1920, 1080)}, 0, {1800, 10, 2440, 370}, 1.0},
         1,
         true,
         {},
         false},
        {"second monitor on the right",
         {{monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024, 30)}, 0, {}, 1.0},
         2,
         false,
         {1920, 0, 3200, 1024},
         false},
        {"second monitor on the left",
         {{monitor(0, 0, 1920, 1080), monitor(-1280, 0, 1280, 1024)}, 0, {}, 1.0},
         2,
         false,
         {-1280, 0, 0, 1024},
         false},
        {"basic video set-up",
         {{monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024)}, 1, {}, 1.0},
         1,
         true,
         {},
         false},
        {"scaled single monitor",
         {{monitor(0, 0, 1920, 1080)}, 0, {10, 10, 650, 370}, 1.5},
         1,
         false,
         {},
         true},
        {"scale is not used with two monitors",
         {{monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024)}, 0, {}, 1.5},
         2,
         false,
         {1920, 0, 3200, 1024},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenSetup s = screenSetup(c.in);
        EXPECT_EQ(s.MonitorCount, c.monitorCount);
        EXPECT_EQ(s.forceMonitor1, c.forceMonitor1);
        EXPECT_EQ(s.SecondMonitorRect, c.second);
        EXPECT_EQ(s.ScalingActive, c.scaling);
        EXPECT_EQ(s.DesktopRect, (ScreenRect{0, 0, 1920, 1080}));
    }
    // The second monitor's work area keeps the 30 lines taken off its top.
    const ScreenSetup two = screenSetup(cases[2].in);
    EXPECT_EQ(two.SecondMonitorWork, (ScreenRect{1920, 30, 3200, 1024}));
    const ScreenSetup scaled = screenSetup(cases[5].in);
    EXPECT_FLOAT_EQ(scaled.WidthScale, 1.5f);
}

// A picked window decides the monitor by where most of it lies, whatever the setting. The window
// at 800..1600 has 160 columns on the left monitor and 640 on the right, so it gives monitor 2. A
// window on no monitor, or no window picked, falls back to the setting. A setting of 2 with one
// monitor gives monitor 1, and ofPicked tells which way was taken.
TEST(ScreenSetup, SearchedMonitorFollowsThePickedWindow) {
    const QVector<MonitorArea> two = {monitor(0, 0, 960, 1080), monitor(960, 0, 960, 1080, 24)};
    const QVector<MonitorArea> one = {monitor(0, 0, 1920, 1080)};
    struct Case {
        const char* what;
        QVector<MonitorArea> monitors;
        std::optional<ScreenRect> picked;
        int setting;
        int number;
        ScreenRect work;
        bool ofPicked;
    } cases[] = {
        {"window on the right monitor, Monitor 1",
         two,
         ScreenRect{1100, 100, 1800, 600},
         1,
         2,
         {960, 24, 1920, 1080},
         true},
        {"window on the primary, Monitor 2",
         two,
         ScreenRect{100, 100, 700, 600},
         2,
         1,
         {0, 0, 960, 1080},
         true},
        {"window across both, mostly right",
         two,
         ScreenRect{800, 100, 1600, 600},
         1,
         2,
         {960, 24, 1920, 1080},
         true},
        {"window off every monitor",
         two,
         ScreenRect{3000, 100, 3400, 600},
         2,
         2,
         {960, 24, 1920, 1080},
         false},
        {"no window, Monitor 1", two, std::nullopt, 1, 1, {0, 0, 960, 1080}, false},
        {"no window, Monitor 2", two, std::nullopt, 2, 2, {960, 24, 1920, 1080}, false},
        {"one monitor, Monitor 2 left over", one, std::nullopt, 2, 1, {0, 0, 1920, 1080}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built with setting 0, no saved region and no scaling, so only the monitors differ
        // between cases.
        const ScreenSetup setup = screenSetup({c.monitors, 0, {}, 1.0});
        const SearchMonitor m = searchMonitor(setup, c.monitors, c.picked, c.setting);
        EXPECT_EQ(m.number, c.number);
        EXPECT_EQ(m.work, c.work);
        EXPECT_EQ(m.ofPicked, c.ofPicked);
    }
}
