#pragma once
// What the window watch knows of the picked window, and what a recording in
// background mode does about it on each tick.

#include <QString>

#include <cstdint>

namespace recorder {

struct WatchedWindow {
    std::uintptr_t id = 0; // 0: no picked window
    QString title;         // its title as of the last look
    bool gone = false;     // no longer a top-level window
    bool minimised = false;
};

enum class WatchedWindowAction {
    None,
    // The browser opened a New Tab in the recorded window: warn once.
    WarnNewTab,
    // The recorded window was minimised: restore it.
    Restore,
};

inline WatchedWindowAction watchedWindowAction(const WatchedWindow& w, bool newTabWarned) {
    if (!w.id || w.gone)
        return WatchedWindowAction::None;
    if (!newTabWarned && w.title.contains(QLatin1String("New Tab")))
        return WatchedWindowAction::WarnNewTab;
    if (w.minimised)
        return WatchedWindowAction::Restore;
    return WatchedWindowAction::None;
}

} // namespace recorder
