#include "platform/media/driftkeeper.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform::media {

std::int64_t DriftKeeper::observe(std::int64_t start, std::int64_t end, std::int64_t now) {
    constexpr std::int64_t kSlackNs = 1'000'000; // rounding of sample counts to times
    if (lastEnd_ >= 0 && std::abs(start - lastEnd_) > kSlackNs)
        restart();
    lastEnd_ = end;
    const std::int64_t wait = now - end;
    if (windowStart_ < 0 || end < windowStart_) { // first block, or the stream went back
        if (windowStart_ < 0 && windows_ == 0)
            correction_ = wait - base_; // the first block sets the times roughly at once
        windowStart_ = end;
        windowMin_ = wait;
        return correction_;
    }
    windowMin_ = std::min(windowMin_, wait);
    if (end - windowStart_ < kWindowNs)
        return correction_;
    recent_[next_] = windowMin_;
    lastWindowMin_ = windowMin_;
    ++closed_;
    next_ = (next_ + 1) % kWindows;
    windows_ = std::min(windows_ + 1, kWindows);
    windowStart_ = end;
    windowMin_ = wait;
    // The middle of the recent shortest waits: a few seconds of a busy
    // machine, when every block is read late, do not move it.
    std::array<std::int64_t, kWindows> sorted = recent_;
    const auto middle = sorted.begin() + windows_ / 2;
    std::nth_element(sorted.begin(), middle, sorted.begin() + windows_);
    const std::int64_t estimate = *middle;
    // A block read sooner than it can be was timed too late, by as much.
    const std::int64_t wanted = estimate - base_;
    if (std::abs(wanted - correction_) >= kStepNs)
        correction_ = wanted;
    return correction_;
}

} // namespace platform::media
