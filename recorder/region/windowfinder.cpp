/*
 * Connects the window rules to the running X11 desktop. It turns the desktop's window descriptions
 * into WindowFacts, finds a browser's plug-in window inside the picked window, finds the window
 * holding a region, and runs the tracker thread that reports the picked window. The tracker polls
 * about every 100 milliseconds and keeps the last picked title under its mutex, so each poll can
 * compare against it.
 */
#include "recorder/region/windowfinder.h"

#include "platform/desktop/x11desktop.h"
#include "recorder/region/browsertitle.h"

#include <chrono>

namespace recorder {

WindowFacts windowFacts(const platform::DesktopWindowInfo& w) {
    WindowFacts f;
    f.id = w.id;
    f.title = w.title;
    f.className = w.className;
    f.rect = ScreenRect::fromQRect(w.frame);
    // A window counts as visible only when it is viewable and not hidden. hidden is taken as
    // minimised, and shown covers either state.
    f.visible = w.viewable && !w.hidden;
    f.minimized = w.hidden;
    f.shown = w.viewable || w.hidden;
    f.desktop = w.desktopType;
    return f;
}

QVector<WindowFacts> topLevelWindowFacts(platform::X11Desktop& desktop) {
    QVector<WindowFacts> facts;
    for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
        facts.append(windowFacts(w));
    return facts;
}

std::optional<ScreenRect> findPluginWindow(WindowHandle picked, const QString& pickedTitle) {
    // Only a picked window whose title, with its scheme removed, has a browser suffix is searched.
    if (!picked || !hasBrowserSuffix(withoutScheme(pickedTitle)))
        return std::nullopt;
    platform::X11Desktop desktop;
    const platform::DesktopWindowInfo top = desktop.describe(picked);
    QVector<WindowFacts> children;
    for (const platform::DesktopWindowInfo& w : desktop.descendants(picked)) {
        WindowFacts f = windowFacts(w);
        f.minimized = top.hidden; // a child is minimised with its window
        children.append(f);
    }
    return pluginWindowRect(pickedTitle, children);
}

std::optional<WindowFacts> findRegionWindow(const ScreenRect& region) {
    platform::X11Desktop desktop;
    return regionWindow(topLevelWindowFacts(desktop), region);
}

PickedWindowTracker::PickedWindowTracker(PickHandler onPick, std::function<bool()> recording)
    : onPick_(std::move(onPick)), recording_(std::move(recording)) {}

PickedWindowTracker::~PickedWindowTracker() {
    stop();
}

void PickedWindowTracker::start() {
    // An already running thread is left alone, so a second start does nothing.
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        // Reset under the mutex so that a stopped tracker can start again.
        stop_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void PickedWindowTracker::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Wakes the wait at once instead of after its 100 ms timeout. The join then waits out any poll
    // in progress.
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

QString PickedWindowTracker::lastPickedTitle() const {
    std::lock_guard lock(mutex_);
    return lastPickedTitle_;
}

void PickedWindowTracker::run() {
    platform::X11Desktop desktop;
    for (;;) {
        // When the desktop connection is not ok, the poll is skipped but the loop still waits for
        // a stop.
        if (desktop.ok()) {
            const WindowHandle foreground = desktop.activeWindow();
            // A missing recording callback counts as not recording.
            const bool recording = recording_ && recording_();
            const QString last = lastPickedTitle();
            for (const WindowFacts& w : topLevelWindowFacts(desktop)) {
                if (!trackerPicks(w, foreground, recording, last))
                    continue;
                const QString title = keptTitle(w.title);
                {
                    std::lock_guard lock(mutex_);
                    // Stored before the callback, so lastPickedTitle already returns the new title
                    // while onPick_ runs, which is outside the lock.
                    lastPickedTitle_ = title;
                }
                onPick_(w.id, title);
                break; // only the foreground window can pass
            }
        }
        std::unique_lock lock(mutex_);
        // Sleeps up to 100 ms and returns once stop_ is set. The predicate also catches a stop
        // requested before the wait began.
        if (wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; }))
            return;
    }
}

} // namespace recorder
