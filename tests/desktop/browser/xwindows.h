#pragma once
// What the browser tests need from the X server: another program's window
// found by its title, its frame on screen, the window manager asked to
// minimise or close it, and a copy of the screen.

#include "platform/desktop/xcbhandles.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace browsertest {

class XWindows {
public:
    XWindows();
    bool connected() const { return c_ != nullptr; }

    // The managed window titled exactly `title`, 0 when there is none.
    xcb_window_t find(const QString& title);
    // The window's frame (decorations included) in screen pixels.
    QRect frame(xcb_window_t window);
    // Minimised by the window manager.
    bool minimized(xcb_window_t window);
    void minimize(xcb_window_t window);
    // The close box.
    void close(xcb_window_t window);
    // The screen inside `rect`.
    QImage grab(const QRect& rect);

private:
    QByteArray property(xcb_window_t window, const char* name, xcb_atom_t type);
    void sendToRoot(xcb_window_t window, const char* message, uint32_t d0, uint32_t d1 = 0);

    platform::xcb::Connection connection_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

} // namespace browsertest
