#include "platform/core/windowsystem.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* asked;   // QT_QPA_PLATFORM
    const char* display; // DISPLAY
    const char* chosen;
};

// A Wayland desktop with its X server gives both WAYLAND_DISPLAY and DISPLAY:
// the windows go through the X server there as on an X11 desktop.
const Case kCases[] = {
    {"", ":0", "xcb"},              // an X11 desktop, or Wayland with XWayland
    {"", "", ""},                   // Wayland without an X server: Qt's own choice
    {"wayland", ":0", "wayland"},   // the user's word stands
    {"offscreen", "", "offscreen"}, // tests without a display
    {"xcb", ":1", "xcb"},
};

TEST(WindowSystem, TheProgramsWindowsGoThroughTheXServerWhenThereIsOne) {
    for (const Case& c : kCases)
        EXPECT_EQ(platform::windowPlatformFor(c.asked, c.display), QByteArray(c.chosen))
            << "QT_QPA_PLATFORM=\"" << c.asked << "\" DISPLAY=\"" << c.display << "\"";
}

} // namespace
