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
        windowStart_ = end;
        windowMin_ = wait;
        return correction_;
    }
    windowMin_ = std::min(windowMin_, wait);
    if (end - windowStart_ < kWindowNs)
        return correction_;
    recent_[next_] = windowMin_;
    next_ = (next_ + 1) % kWindows;
    windows_ = std::min(windows_ + 1, kWindows);
    windowStart_ = end;
    windowMin_ = wait;
    if (windows_ < kWindows)
        return correction_;
    // The middle of the recent shortest waits: a few seconds of a busy
    // machine, when every block is read late, do not move it.
    std::array<std::int64_t, kWindows> sorted = recent_;
    std::nth_element(sorted.begin(), sorted.begin() + kWindows / 2, sorted.end());
    const std::int64_t estimate = sorted[kWindows / 2];
    if (!haveBase_) {
        haveBase_ = true;
        base_ = lastEstimate_ = estimate;
        return correction_;
    }
    if (std::abs(estimate - lastEstimate_) > kJumpNs)
        base_ += estimate - lastEstimate_;
    lastEstimate_ = estimate;
    // A device ahead of the clock is read ever sooner after its blocks end:
    // its times are too late by how much sooner.
    const std::int64_t wanted = estimate - base_;
    if (std::abs(wanted - correction_) >= kStepNs)
        correction_ = wanted;
    return correction_;
}

} // namespace platform::media
