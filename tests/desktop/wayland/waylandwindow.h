#pragma once
// A window of the Wayland desktop itself, not of its X server: GStreamer's
// test pictures shown by waylandsink, floated and placed by sway. The X11
// back-end sees nothing of it; only the desktop's shared screen does.

#include "platform/capture/capturebackend.h"

#include <QProcess>
#include <QRect>

#include <cstdint>

// The test desktop's background (sway's "bg #204060") as screen copies give
// it: bytes blue, green, red, the fourth left out.
inline constexpr std::uint32_t kBackground = 0x204060;

class WaylandWindow {
public:
    enum class Picture {
        Moving, // colour bars that scroll sideways
        Still,  // colour bars
    };
    WaylandWindow(const QRect& where, Picture picture);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // Waits until sway shows the window at its place; false (with what went
    // wrong in error()) when it does not within `ms`.
    bool waitUntilPlaced(int ms = 15000);
    // Waits until `copier` sees the window at its place: its corners drawn,
    // the background just outside them. The shared screen's pictures come a
    // moment after sway moved the window.
    bool waitUntilSeen(platform::capture::ScreenCopier& copier, int ms = 5000);
    QString error() const { return error_; }

private:
    QRect where_;
    QProcess process_;
    QString error_;
};

// swaymsg's answer to `arguments`; empty on failure.
QByteArray swaymsg(const QStringList& arguments);

// Has sway draw its background again: a change on the screen. A stream the
// desktop shares sends its first picture only once the screen changed since
// the last picture the portal took (for any stream before it).
void redrawScreen();
