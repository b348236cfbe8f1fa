#pragma once
// Keeps captured sound on the graph's clock. The sound source times its
// blocks by counting samples from wherever it started, so they can sit far
// from the clock the picture is timed by; a sound device runs at its own pace,
// and the sound server may leave a gap or fill one with silence under load, so
// they part from it later too. The keeper watches how long after its end each
// block is read. Scheduling delays only ever make that wait longer, so the
// shortest wait over two seconds of sound follows the source alone, save when
// the machine was busy all along; the middle of the last fifteen such
// shortest waits leaves those out too. The keeper moves the blocks' times so
// that this wait is one block's length, as it is for a block read as soon as
// it is whole: at once from the first block, then a step at a time, and the
// sound's rate keeper after it drops or fills what each step moves. Plain
// arithmetic, no GStreamer: one source's streaming thread feeds it.

#include <array>
#include <cstdint>

namespace platform::media {

class DriftKeeper {
public:
    static constexpr std::int64_t kWindowNs = 2'000'000'000; // sound per shortest wait
    static constexpr int kWindows = 15;                      // shortest waits per estimate
    static constexpr std::int64_t kStepNs = 10'000'000;      // smallest correction

    // BLOCK: the length of the source's blocks, the wait of a block on time.
    explicit DriftKeeper(std::int64_t block) : block_(block), base_(block) {}

    // A block of sound from START to END in stream time was read at NOW, in
    // the same time (nanoseconds). Returns what to add to the block's times.
    // A block that does not follow on from the one before is the source
    // aligning its times afresh: the keeping starts over from it.
    std::int64_t observe(std::int64_t start, std::int64_t end, std::int64_t now);
    // The stream starts over (a flush): its times are aligned afresh.
    void restart() { *this = DriftKeeper(block_); }
    std::int64_t correction() const { return correction_; }
    // The windows closed so far, and the shortest wait of the last one: what
    // the estimate is made of, for the log.
    int windowsClosed() const { return closed_; }
    std::int64_t lastShortestWait() const { return lastWindowMin_; }

private:
    std::int64_t block_;
    std::int64_t base_;                           // the wait the keeper holds the blocks at
    std::int64_t lastEstimate_ = 0;               // the settled estimate before
    bool settled_ = false;                        // all kWindows shortest waits are in
    std::array<std::int64_t, kWindows> recent_{}; // the last windows' shortest waits
    int windows_ = 0;                             // how many of them are filled
    int next_ = 0;                                // the one to fill next
    std::int64_t windowStart_ = -1;               // stream time the current window began; -1: none
    std::int64_t windowMin_ = 0;
    std::int64_t correction_ = 0;
    int closed_ = 0;
    std::int64_t lastWindowMin_ = 0;
    std::int64_t lastEnd_ = -1; // where the block before ended; -1: none
};

} // namespace platform::media
