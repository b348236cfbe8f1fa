#pragma once
// The values the video search shares between the user-interface thread and
// its workers. Who writes and who reads each is said at the field.

#include "recorder/core/screenrect.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace recorder {

// States of the search.
inline constexpr int kSearchIdle = 0;
inline constexpr int kSearchRunning = 1;
inline constexpr int kSearchMarking = 2; // the marker window is open

// Result codes of "Clonvy message" (wParam and lParam alike).
inline constexpr qint64 kVideoFound = 777;
inline constexpr qint64 kNoVideo = 1111;

// Screen-copy results: 0 success, 1 no copy context, 3 no image, 4 the copy
// from the screen failed, 5 reading the pixels failed.
inline constexpr int kCaptureOk = 0;
inline constexpr int kCaptureNoContext = 1;
inline constexpr int kCaptureNoImage = 3;
inline constexpr int kCaptureCopyFailed = 4;
inline constexpr int kCaptureReadFailed = 5;

struct SearchShared {
    // Written by the UI thread (GetVideo, Retry, the result handler and the
    // marker window); read by the UI thread.
    std::atomic<int> SearchState{kSearchIdle};
    // Set by the UI thread (GetVideo during a search), cleared by the next
    // press; polled by the worker once per line of its scans.
    std::atomic<bool> SearchCancel{false};
    // Written by the worker after every screen copy; read by the UI thread
    // after the result has arrived.
    std::atomic<int> errorBitmap{kCaptureOk};

    // Written by the worker before it reports 777; read by the UI thread
    // after the report.
    void setFoundRect(const ScreenRect& r) {
        std::lock_guard lock(mutex_);
        found_ = r;
    }
    ScreenRect foundRect() const {
        std::lock_guard lock(mutex_);
        return found_;
    }

private:
    mutable std::mutex mutex_;
    ScreenRect found_;
};

SearchShared& searchShared();

} // namespace recorder
