#pragma once
// Puts the pictures of a stream that sends them unevenly onto the even frame
// times of a recording. A desktop sends a picture when it has drawn one, on
// a beat of its own: a program that shows pictures at the recording's rate
// has them arrive early and late by part of a frame, so two can fall nearest
// one frame time while the frame time after them gets none. The rate keeper
// after the source would then drop one of the two and repeat the other in
// the empty frame. The slots give the later picture the next frame time
// instead, when that lies less than a frame after its arrival, so a picture
// at the recording's rate keeps all its frames. A stream faster than the
// rate loses the pictures it must: while its last pictures came faster than
// the frame times, nothing is moved on, so its pictures do not fall behind.
// Plain arithmetic; one streaming thread feeds it.

#include <array>
#include <cstdint>

namespace platform::capture {

class FrameSlots {
public:
    // The pictures the stream's pace is judged over.
    static constexpr int kPace = 16;

    // FRAME: the recording's frame length (nanoseconds); none (0) leaves
    // every time as it is.
    explicit FrameSlots(std::int64_t frame = 0) : frame_(frame) {}

    // A picture arrived at TIME (nanoseconds of running time; later
    // pictures arrive later). Returns the time to give it: its nearest frame
    // time, the next one when that is taken, or the one taken when the next
    // lies a frame or more past TIME or the stream runs fast (the rate
    // keeper then keeps one of the two). A time far behind the ones before
    // starts the slots over.
    std::int64_t place(std::int64_t time);

    // The stream starts over, or the rate changes: no frame time is taken.
    void restart(std::int64_t frame) { *this = FrameSlots(frame); }
    std::int64_t frame() const { return frame_; }

private:
    // The last kPace pictures came at no more than the rate, give or take a
    // tenth; true until that many have come.
    bool atTheRate(std::int64_t time) const;

    std::int64_t frame_;
    std::int64_t last_ = -1;                     // the frame time given last, in frames; -1: none
    std::array<std::int64_t, kPace> arrivals_{}; // when the last kPace pictures came, in turn
    std::int64_t seen_ = 0;
};

} // namespace platform::capture
