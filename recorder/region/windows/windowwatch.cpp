/*
 * Looks at the followed window every 100 ms on its own thread and stores whether it is still
 * managed, its title and its hidden state in last_ under the mutex. follow() swaps the target
 * atomically, and last() discards a look taken at an earlier target.
 */
#include "recorder/region/windows/windowwatch.h"

#include "platform/desktop/x11desktop.h"

#include <chrono>

namespace recorder {

WindowWatch::~WindowWatch() {
    stop();
}

void WindowWatch::start() {
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void WindowWatch::stop() {
    // Stopping a watch that never started does nothing.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WindowWatch::follow(std::uintptr_t window) {
    target_ = window;
}

WatchedWindow WindowWatch::last() const {
    std::lock_guard lock(mutex_);
    WatchedWindow w = last_;
    // A look at an earlier window says nothing of the one followed now.
    if (w.id != target_.load())
        return WatchedWindow{target_.load(), QString(), false, false};
    return w;
}

void WindowWatch::run() {
    platform::X11Desktop desktop; // this thread's own connection
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const std::uintptr_t id = target_.load();
        // The mutex is released while X is queried, so last() and stop() are not held up by a slow
        // look.
        lock.unlock();
        WatchedWindow look;
        look.id = id;
        // With no target or a failed connection, the look stays not gone, with an empty title.
        if (id && desktop.ok()) {
            const auto window = static_cast<platform::XWindow>(id);
            look.gone = !desktop.isManaged(window);
            if (!look.gone) {
                const platform::DesktopWindowInfo info = desktop.describe(window);
                look.title = info.title;
                look.minimised = info.hidden;
            }
        }
        lock.lock();
        last_ = look;
        // stop() wakes this wait at once; otherwise the next look follows after 100 ms.
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
    }
}

} // namespace recorder
