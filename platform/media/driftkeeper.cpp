#include "platform/media/driftkeeper.h"

#include <algorithm>
#include <cstdlib>

namespace platform::media {

std::int64_t DriftKeeper::observe(std::int64_t end, std::int64_t now) {
    const std::int64_t wait = now - end;
    if (windowStart_ < 0 || end < windowStart_) { // first block, or the stream went back
        windowStart_ = end;
        windowMin_ = wait;
        return correction_;
    }
    windowMin_ = std::min(windowMin_, wait);
    if (end - windowStart_ < kWindowNs)
        return correction_;
    const std::int64_t shortest = windowMin_;
    windowStart_ = end;
    windowMin_ = wait;
    if (!haveBase_) {
        haveBase_ = true;
        base_ = shortest;
        return correction_;
    }
    // A device ahead of the clock is read ever sooner after its blocks end:
    // its times are too late by how much sooner.
    const std::int64_t wanted = shortest - base_;
    if (std::abs(wanted - correction_) >= kStepNs)
        correction_ = wanted;
    return correction_;
}

} // namespace platform::media
