#pragma once
// The window searches on the running desktop: the picked-window tracker (a
// worker polling the foreground window every 100 ms), the plug-in window
// inside a browser window, and the window that holds the capture region.

#include "recorder/region/windowrules.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {
class X11Desktop;
struct DesktopWindowInfo;
} // namespace platform

namespace recorder {

WindowFacts windowFacts(const platform::DesktopWindowInfo& w);
// The top-level windows, the top of the stacking order first.
QVector<WindowFacts> topLevelWindowFacts(platform::X11Desktop& desktop);

// The rectangle of a plug-in video window inside `picked`, when its title is
// a browser's.
std::optional<ScreenRect> findPluginWindow(WindowHandle picked, const QString& pickedTitle);

// The window that holds the whole region (and its centre).
std::optional<WindowFacts> findRegionWindow(const ScreenRect& region);

// The recorded window's title: the title of the window at the centre of the
// saved region; when that is empty the foreground window's; when that is
// empty too, `pickedTitle`.
QString recordedWindowTitle(const ScreenRect& region, const QString& pickedTitle);

// Takes the recorded window's title 15 seconds into a recording, on a thread
// of its own: first `stopTracker` runs there, then `onTitle` gets the title
// (on that thread). Destroying it, or cancel(), ends the wait early without
// a title.
class RecordedTitleCapture {
public:
    RecordedTitleCapture(ScreenRect region, QString pickedTitle, std::function<void()> stopTracker,
                         std::function<void(const QString&)> onTitle, int delayMs = 15000);
    ~RecordedTitleCapture();
    void cancel();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false; // guarded by mutex_
    std::thread thread_;
};

// Polls the foreground window every 100 ms on a thread of its own and hands
// each new pick to `onPick`, on that thread. start() and stop() from one
// thread (the user-interface thread).
class PickedWindowTracker {
public:
    using PickHandler = std::function<void(WindowHandle window, const QString& title)>;
    PickedWindowTracker(PickHandler onPick, std::function<bool()> recording);
    ~PickedWindowTracker(); // stops

    void start();
    void stop(); // waits for the worker to end (at most one poll)
    bool running() const { return thread_.joinable(); }
    // The title of the last pick (the same title is not picked twice in a row).
    QString lastPickedTitle() const;

private:
    void run();

    PickHandler onPick_;
    std::function<bool()> recording_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;       // guarded by mutex_
    QString lastPickedTitle_; // guarded by mutex_
};

} // namespace recorder
