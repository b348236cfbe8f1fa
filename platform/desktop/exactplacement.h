#pragma once
// Windows that must stand at exact places on the desktop (the markers around
// the recorded rectangle, the hints beside them). A window manager of an X
// desktop puts a window where the program asks; a Wayland compositor places
// the windows of its X server itself (sway centres each new one and keeps
// it there), whatever the program asks. There such windows are left to
// nobody's placement: the X server's override-redirect windows stand where
// they are put.

#include <QByteArray>
#include <Qt>

namespace platform {

// A compositor, not the program, places managed windows on the desktop of
// this environment (WAYLAND_DISPLAY).
bool compositorPlacesWindows(const QByteArray& waylandDisplay);
bool compositorPlacesWindows();

// The window flags to add for a window that must stand exactly where it is
// put: none where the window manager does as asked.
Qt::WindowFlags exactPlacement();

} // namespace platform
