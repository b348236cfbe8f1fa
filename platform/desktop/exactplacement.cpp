/*
 * Decides from WAYLAND_DISPLAY alone whether a compositor places windows and, when it does, has
 * exactly placed windows bypass the window manager.
 */
#include "platform/desktop/exactplacement.h"

#include <QtGlobal>

namespace platform {

bool compositorPlacesWindows(const QByteArray& waylandDisplay) {
    return !waylandDisplay.isEmpty();
}

bool compositorPlacesWindows() {
    return compositorPlacesWindows(qgetenv("WAYLAND_DISPLAY"));
}

Qt::WindowFlags exactPlacement() {
    return compositorPlacesWindows() ? Qt::WindowFlags(Qt::BypassWindowManagerHint)
                                     : Qt::WindowFlags();
}

} // namespace platform
