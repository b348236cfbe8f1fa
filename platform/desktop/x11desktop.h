#pragma once
// The X11 desktop as the window searches and the screen copies see it: the
// managed top-level windows in stacking order (EWMH), their titles, classes
// (WM_CLASS), frames and states, the active window, the window tree below a
// window, the monitors (RandR), the work area (_NET_WORKAREA) and the pointer
// (XTest).
//
// Each object holds a connection of its own, so a worker thread can use one
// while the user-interface thread uses another. Use an object from one
// thread at a time. Windows can vanish between listing and reading; such
// windows are left out of the answers.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <cstdint>
#include <initializer_list>
#include <memory>

struct xcb_connection_t;

namespace platform {

using XWindow = std::uint32_t;

struct DesktopWindowInfo {
    XWindow id = 0;           // the client window
    QString title;            // _NET_WM_NAME, else WM_NAME (at most 2000 characters)
    QString className;        // WM_CLASS: the class, else the instance
    QRect frame;              // root coordinates, with the window manager's frame
    bool viewable = false;    // mapped and all its ancestors mapped
    bool hidden = false;      // _NET_WM_STATE_HIDDEN: minimised
    bool desktopType = false; // _NET_WM_WINDOW_TYPE_DESKTOP
    bool above = false;       // _NET_WM_STATE_ABOVE: kept above others
    qint64 pid = 0;           // _NET_WM_PID; 0 when unknown
};

struct MonitorInfo {
    QRect rect;
    bool primary = false;
};

class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // False without a display.
    bool ok() const;
    QRect rootRect() const;

    // Managed top-level windows, the top of the stacking order first.
    QVector<DesktopWindowInfo> topLevelWindows();
    // The active (foreground) window; 0 when none.
    XWindow activeWindow();
    DesktopWindowInfo describe(XWindow window);
    // Whether `window` is a managed top-level window now (_NET_CLIENT_LIST).
    bool isManaged(XWindow window);
    // Every window below `window` in the window tree, depth first.
    QVector<DesktopWindowInfo> descendants(XWindow window);
    // The frames of the viewable, not minimised windows of process `pid`.
    QVector<QRect> processWindowFrames(qint64 pid);

    // RandR monitors, the primary first; the whole screen when RandR has none.
    QVector<MonitorInfo> monitors();
    // The current desktop's work area; the whole screen without one.
    QRect workArea();

    // Asks the window manager to keep `window` above others or not
    // (_NET_WM_STATE_ABOVE).
    bool setKeepAbove(XWindow window, bool above);

    // Opacity of a top-level window, 0 (invisible) to 1, as the compositing
    // manager shows it (_NET_WM_WINDOW_OPACITY; 1 removes the property).
    bool setWindowOpacity(XWindow window, double opacity);

    // Moves the pointer (XTest); false when that is not possible.
    bool movePointer(const QPoint& to);
    // Asks the window manager to bring a window forward, restoring it when it
    // is minimised (_NET_ACTIVE_WINDOW as a pager asks).
    bool activate(XWindow window);
    // Asks the window manager to move a top-level window's frame so its
    // top-left corner is at `topLeft` (root coordinates), size kept.
    bool moveWindow(XWindow window, const QPoint& topLeft);
    // Asks the window manager to close a top-level window (its close box).
    bool closeWindow(XWindow window);
    QPoint pointer();

    xcb_connection_t* connection() const;
    // An EWMH request about `window` to the window manager.
    void sendToWindowManager(XWindow window, const char* type,
                             std::initializer_list<std::uint32_t> data);
    XWindow root() const;

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
