// The slots the Wayland stream's pictures are put in: pictures a program
// shows at the recording's rate, arriving on the beat the desktop draws at,
// keep a frame each; a faster stream loses what it must without falling
// behind; a stream that starts over starts the slots over.
#include "platform/capture/frameslots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

using platform::capture::FrameSlots;

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kFrame = 1'000'000'000 / 30;

struct Beat {
    const char* name;
    double pictureFps; // the rate the program shows its pictures at
    double tickMs;     // the desktop draws on this beat
    int latePercent;   // this share of draws misses its tick and comes on the next
    double phaseMs;    // where the pictures start against the frame times
};

// When each picture reaches the recorder: the desktop's first draw after the
// picture was shown (some a tick later), copied in 2 ms; never before the one
// before it.
std::vector<std::int64_t> arrivals(const Beat& b, int count = 600) {
    std::vector<std::int64_t> out;
    std::uint32_t seed = 12345;
    std::int64_t before = 0;
    for (int k = 0; k < count; ++k) {
        const double shown = k * 1000.0 / b.pictureFps + b.phaseMs;
        double drawn = std::ceil(shown / b.tickMs) * b.tickMs;
        seed = seed * 1103515245u + 12345u;
        if (static_cast<int>((seed >> 8) % 100) < b.latePercent)
            drawn += b.tickMs;
        before = std::max(before, static_cast<std::int64_t>((drawn + 2) * kMs));
        out.push_back(before);
    }
    return out;
}

struct Placed {
    std::size_t frames = 0; // different frame times given
    double meanLag = 0;     // in frames, placed minus arrived
    double worstLag = 0;
    bool rising = true;
};

// TIMES put on 30 fps frame times from the start.
Placed place(const std::vector<std::int64_t>& times) {
    FrameSlots frames(kFrame);
    Placed p;
    std::set<std::int64_t> given;
    std::int64_t before = -1;
    for (std::int64_t t : times) {
        const std::int64_t at = frames.place(t);
        EXPECT_EQ(at % kFrame, 0) << "not on a frame time: " << at;
        p.rising = p.rising && at >= before;
        before = at;
        given.insert(at);
        const double lag = double(at - t) / kFrame;
        p.meanLag += lag / times.size();
        p.worstLag = std::max(p.worstLag, lag);
    }
    p.frames = given.size();
    return p;
}

// What the rate keeper makes of the times alone: each picture at its
// nearest frame time.
std::size_t framesByNearest(const std::vector<std::int64_t>& times) {
    std::set<std::int64_t> given;
    for (std::int64_t t : times)
        given.insert((t + kFrame / 2) / kFrame);
    return given.size();
}

// A picture at the recording's rate keeps a frame of its own, less than a
// frame after it came; a faster stream loses what it must, and its pictures
// do not fall behind their times.
TEST(FrameSlots, PicturesOnTheDesktopsBeatKeepAFrameEachUnlessTheStreamIsFaster) {
    const Beat beats[] = {
        {"on the frame times", 30, 1000.0 / 30, 0, 5},
        {"60 Hz desktop, a third of the draws late", 30, 1000.0 / 60, 30, 0},
        {"60 Hz desktop, a third late, pictures off the frame times", 30, 1000.0 / 60, 30, 17},
        {"60 Hz desktop, half of the draws late", 30, 1000.0 / 60, 50, 25},
        {"30 Hz desktop, a fifth of the draws late", 30, 1000.0 / 30, 20, 9},
        {"60 pictures a second", 60, 1000.0 / 60, 0, 3},
        {"60 a second, a fifth of the draws late", 60, 1000.0 / 60, 20, 7},
        {"45 a second", 45, 1000.0 / 90, 10, 0},
    };
    for (const Beat& b : beats) {
        SCOPED_TRACE(b.name);
        const std::vector<std::int64_t> times = arrivals(b);
        const Placed p = place(times);
        EXPECT_TRUE(p.rising);
        EXPECT_LT(p.worstLag, 1.0);
        if (b.pictureFps <= 30) {
            EXPECT_EQ(p.frames, times.size())
                << "nearest frame times alone: " << framesByNearest(times);
        } else {
            const double seconds = double(times.back()) / 1e9;
            EXPECT_GE(p.frames, std::size_t(seconds * 30 * 0.95));
            EXPECT_LE(p.meanLag, 0.35) << "the pictures fall behind their times";
        }
    }
    // The late draws lose pictures when each only takes its nearest frame
    // time, so they show what the slots are for.
    for (int late : {1, 2, 3, 4})
        EXPECT_LT(framesByNearest(arrivals(beats[late])), 600u) << beats[late].name;
}

TEST(FrameSlots, ATimeFarBackStartsOverAndNoFrameLengthLeavesTimes) {
    FrameSlots given(kFrame);
    EXPECT_EQ(given.place(100 * kFrame + 3 * kMs), 100 * kFrame);
    EXPECT_EQ(given.place(100 * kFrame + 9 * kMs), 101 * kFrame); // taken: the next
    EXPECT_EQ(given.place(2 * kFrame), 2 * kFrame);               // started over
    EXPECT_EQ(given.place(2 * kFrame + 20 * kMs), 3 * kFrame);

    FrameSlots none;
    for (std::int64_t t : {std::int64_t(0), 7 * kMs, 7 * kMs, 1234 * kMs})
        EXPECT_EQ(none.place(t), t);
    FrameSlots rated(kFrame);
    EXPECT_EQ(rated.place(-5), -5);
}

} // namespace
