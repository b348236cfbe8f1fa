#include "platform/capture/frameslots.h"

namespace platform::capture {

bool FrameSlots::atTheRate(std::int64_t time) const {
    if (seen_ < kPace)
        return true;
    const std::int64_t oldest = arrivals_[seen_ % kPace];
    return (time - oldest) * 10 >= frame_ * kPace * 9;
}

std::int64_t FrameSlots::place(std::int64_t time) {
    if (frame_ <= 0 || time < 0)
        return time;
    const std::int64_t nearest = (time + frame_ / 2) / frame_;
    // Rising times never fall more than a frame behind the time given last
    // (that one is less than a frame past its own nearest): the stream's
    // time started over.
    if (nearest < last_ - 1)
        restart(frame_);
    std::int64_t placed = nearest;
    if (nearest <= last_) {
        const std::int64_t next = last_ + 1;
        placed = next * frame_ - time < frame_ && atTheRate(time) ? next : last_;
    }
    last_ = placed;
    arrivals_[seen_ % kPace] = time;
    ++seen_;
    return placed * frame_;
}

} // namespace platform::capture
