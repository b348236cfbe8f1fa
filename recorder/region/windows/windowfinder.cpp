/*
 * Turns X11 window descriptions into WindowFacts and runs window searches on them, each search
 * opening its own X11Desktop connection. RecordedTitleCapture waits out its delay on its own
 * thread, then stops the tracker and hands over the title unless it was cancelled first.
 * PickedWindowTracker polls the active window every 100 ms on a worker and lets trackerPicks
 * decide. It keeps the last picked title under its mutex so that the next poll can compare against
 * it.
 */
#include "recorder/region/windows/windowfinder.h"

#include "platform/desktop/x11desktop.h"
#include "recorder/region/browsertitle.h"

#include <chrono>

namespace recorder {

// A hidden (minimised) window counts as shown but not visible; an unviewable window that is not
// hidden counts as neither shown nor minimised.
WindowFacts windowFacts(const platform::DesktopWindowInfo& w) {
    WindowFacts f;
    f.id = w.id;
    f.title = w.title;
    f.className = w.className;
    f.rect = ScreenRect::fromQRect(w.frame);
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

// Returns nullopt for a null handle, or for a title that lacks a browser suffix once its scheme is
// stripped, before any desktop connection is opened.
std::optional<ScreenRect> findPluginWindow(WindowHandle picked, const QString& pickedTitle) {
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

QString recordedWindowTitle(const ScreenRect& region, const QString& pickedTitle) {
    // The centre comes from integer halving: a region from 100 to 301 gives 100 + 201/2 = 200.
    const int cx = region.left + (region.right - region.left) / 2;
    const int cy = region.top + (region.bottom - region.top) / 2;
    platform::X11Desktop desktop;
    const QVector<platform::DesktopWindowInfo> windows = desktop.topLevelWindows();
    QString title;
    for (const platform::DesktopWindowInfo& w : windows) {
        // The first viewable, unhidden top-level window whose frame holds the centre wins, in the
        // order topLevelWindows gives.
        if (w.viewable && !w.hidden && w.frame.contains(cx, cy)) {
            title = w.title;
            break;
        }
    }
    if (title.isEmpty()) {
        const platform::XWindow active = desktop.activeWindow();
        if (active)
            title = desktop.describe(active).title;
    }
    if (title.isEmpty())
        title = pickedTitle;
    return keptTitle(title);
}

RecordedTitleCapture::RecordedTitleCapture(ScreenRect region, QString pickedTitle,
                                           std::function<void()> stopTracker,
                                           std::function<void(const QString&)> onTitle,
                                           int delayMs) {
    thread_ = std::thread([this, region, pickedTitle, stopTracker, onTitle, delayMs] {
        {
            std::unique_lock lock(mutex_);
            // The predicate is rechecked on every wake, so only cancel() ends the wait early; a
            // cancel that arrives after the delay still lets both callbacks run.
            if (wake_.wait_for(lock, std::chrono::milliseconds(delayMs),
                               [this] { return cancelled_; }))
                return;
        }
        // The lock is already released here, so cancel() never blocks on the callbacks, but the
        // destructor's join waits for them to return.
        if (stopTracker)
            stopTracker();
        const QString title = recordedWindowTitle(region, pickedTitle);
        if (onTitle)
            onTitle(title);
    });
}

RecordedTitleCapture::~RecordedTitleCapture() {
    cancel();
    if (thread_.joinable())
        thread_.join();
}

void RecordedTitleCapture::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    wake_.notify_all();
}

PickedWindowTracker::PickedWindowTracker(PickHandler onPick, std::function<bool()> recording)
    : onPick_(std::move(onPick)), recording_(std::move(recording)) {}

PickedWindowTracker::~PickedWindowTracker() {
    stop();
}

void PickedWindowTracker::start() {
    // A running tracker is left as it is; stop_ is cleared so that an earlier stop() does not end
    // the new worker at once.
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void PickedWindowTracker::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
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
        if (desktop.ok()) {
            const WindowHandle foreground = desktop.activeWindow();
            const bool recording = recording_ && recording_();
            const QString last = lastPickedTitle();
            // Only the foreground window can pass the test, so it is the only
            // one described.
            const WindowFacts w =
                foreground ? windowFacts(desktop.describe(foreground)) : WindowFacts{};
            if (trackerPicks(w, foreground, recording, last)) {
                const QString title = keptTitle(w.title);
                {
                    std::lock_guard lock(mutex_);
                    // The title is stored before onPick_ so the next poll compares against it. The
                    // lock is dropped first so that onPick_ may call lastPickedTitle() without
                    // deadlocking.
                    lastPickedTitle_ = title;
                }
                onPick_(w.id, title);
            }
        }
        std::unique_lock lock(mutex_);
        // Returns true only when stop_ is set; a timeout starts the next poll. A failed desktop
        // connection just idles here until stopped.
        if (wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; }))
            return;
    }
}

} // namespace recorder
