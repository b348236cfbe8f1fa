#pragma once
// The window watch: a thread that looks at the picked window every 100 ms
// (its title, whether it still exists and whether it is minimised), so the
// recording control can follow a browser's title changes and bring back a
// window minimised while it is recorded.

#include "recorder/region/watchedwindow.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace recorder {

class WindowWatch {
public:
    WindowWatch() = default;
    ~WindowWatch(); // stops
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Starts the thread; a running watch goes on.
    void start();
    void stop(); // waits for the thread (at most one look)
    bool running() const { return thread_.joinable(); }

    // The window to watch (0: none). From any thread.
    void follow(std::uintptr_t window);
    // The last look at the followed window.
    WatchedWindow last() const;

private:
    void run();

    std::thread thread_;
    std::atomic<std::uintptr_t> target_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // guarded by mutex_
    WatchedWindow last_; // guarded by mutex_
};

} // namespace recorder
