#pragma once
// The rules of the window searches, on window descriptions gathered from the
// desktop: which foreground window the tracker picks, which descendant of a
// browser window holds a plug-in video, which window holds the capture
// region. Pure functions; the desktop is read by the caller.

#include "recorder/core/screenrect.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace recorder {

using WindowHandle = std::uint32_t; // X11 window id; 0 none

struct WindowFacts {
    WindowHandle id = 0;
    QString title;
    QString className;
    ScreenRect rect;        // the window's rectangle with its frame
    bool visible = false;   // shown on screen (mapped, not hidden)
    bool minimized = false; // iconified
    bool shown = false;     // its show state is not "hidden"
    bool desktop = false;   // the desktop (root or desktop-type) window
};

// Titles no search takes, exactly as written.
bool excludedTitle(const QString& title, bool regionSearch);

// The tracker's test for one top-level window.
bool trackerPicks(const WindowFacts& w, WindowHandle foreground, bool recording,
                  const QString& lastPickedTitle);

// The plug-in window search: the first descendant (in enumeration order) of
// a browser window that holds a plug-in video; nothing when `pickedTitle`
// names no browser.
std::optional<ScreenRect> pluginWindowRect(const QString& pickedTitle,
                                           const QVector<WindowFacts>& descendants);

// The region-window search: the first top-level window (top of the Z order
// first) that holds the centre of `region` strictly inside and the whole
// region.
std::optional<WindowFacts> regionWindow(const QVector<WindowFacts>& zOrderTopFirst,
                                        const ScreenRect& region);

} // namespace recorder
