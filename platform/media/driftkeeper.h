#pragma once
// Keeps captured sound on the graph's clock. A sound device runs at its own
// pace: its blocks, timed by counting samples, slowly part from the clock the
// picture is timed by (tens of milliseconds in ten minutes happens). The
// keeper watches how long after its end each block is read. Scheduling delays
// only ever make that wait longer, so the shortest wait over a few seconds of
// sound follows the device's pace alone. When that shortest wait has moved a
// step away from where it stood in the first seconds, the keeper moves the
// blocks' times by the same amount, and the sound's rate keeper after it drops
// or fills that much. Plain arithmetic, no GStreamer: one source's streaming
// thread feeds it.

#include <cstdint>

namespace platform::media {

class DriftKeeper {
public:
    static constexpr std::int64_t kWindowNs = 2'000'000'000; // sound per estimate
    static constexpr std::int64_t kStepNs = 10'000'000;      // smallest correction

    // A block of sound that ends at END in stream time was read at NOW, in
    // the same time (nanoseconds). Returns what to add to the block's times.
    std::int64_t observe(std::int64_t end, std::int64_t now);
    // The stream starts over (a flush): its times are aligned afresh.
    void restart() { *this = DriftKeeper(); }
    std::int64_t correction() const { return correction_; }

private:
    bool haveBase_ = false;
    std::int64_t base_ = 0;         // the shortest wait in the first window
    std::int64_t windowStart_ = -1; // stream time the current window began; -1: none
    std::int64_t windowMin_ = 0;
    std::int64_t correction_ = 0;
};

} // namespace platform::media
