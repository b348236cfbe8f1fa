#pragma once
// Which window system the programs' windows go through. The markers, the
// status windows and the panel stand at exact places on the desktop, and the
// programs find each other's windows by title through the X server: on a
// Wayland desktop they therefore run through its X server (XWayland), where
// a compositor places windows as told, not natively, where it places them
// as it likes. The screen itself is read through the desktop's screen
// sharing there either way.

#include <QByteArray>

namespace platform {

// The Qt platform the programs' windows use: the one the user asked for
// (QT_QPA_PLATFORM) when set, "xcb" when there is an X server (DISPLAY),
// and otherwise empty, for Qt's own choice.
QByteArray windowPlatformFor(const QByteArray& asked, const QByteArray& display);

// Sets QT_QPA_PLATFORM to windowPlatformFor() the environment's values.
// Call before the application object is made.
void chooseWindowSystem();

} // namespace platform
