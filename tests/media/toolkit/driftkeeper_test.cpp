// The sound drift keeper, fed with a simulated device: 10 ms blocks stamped
// by sample count, read after a latency plus scheduling delays and stalls,
// the device running faster or slower than the clock, the sound server
// filling a gap with silence on the way.

#include "platform/media/driftkeeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using platform::media::DriftKeeper;

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kBlock = 10 * kMs;

struct Device {
    const char* name;
    double ppm;            // how much faster than the clock the device runs
    double realignAt;      // seconds; the device re-stamps its blocks on the clock then (<0: never)
    std::int64_t stalls;   // every this many blocks the reader stalls 80 ms (0: never)
    double holeAt = -1;    // seconds; the server fills a gap with silence then (<0: never)
    std::int64_t hole = 0; // of this length
    bool busy = false;     // six seconds in every forty, every block is read late
    std::int64_t lead = 0; // how much too early the source times its blocks
};

// The largest distance, after the first estimate, between a block's kept end
// and its true end, leaving out SETTLE seconds after a realignment or a hole.
std::int64_t worstError(const Device& d, double seconds, double settle = 20) {
    DriftKeeper keeper(kBlock);
    std::uint32_t noise = 12345;
    std::int64_t restamp = 0; // what the device's own realignment took off its stamps
    std::int64_t worst = 0;
    std::int64_t stallUntil = 0;
    const auto blocks = std::int64_t(seconds * 100);
    for (std::int64_t k = 0; k < blocks; ++k) {
        const std::int64_t stamped = (k + 1) * kBlock;
        const auto truth = std::int64_t(double(stamped) / (1 + d.ppm * 1e-6));
        if (d.realignAt >= 0 && restamp == 0 && truth >= std::int64_t(d.realignAt * 1e9))
            restamp = stamped - truth;
        noise = noise * 1664525u + 1013904223u;
        std::int64_t now = truth + kBlock + std::int64_t(noise >> 28) * kMs; // up to 15 ms late
        if (d.busy && truth % 40'000'000'000 < 6'000'000'000)
            now += 10 * kMs + std::int64_t(noise >> 27) * kMs; // 10 to 41 ms later still
        if (d.stalls && k % d.stalls == 0)
            stallUntil = now + 80 * kMs;
        now = std::max(now, stallUntil); // a stalled reader reads the waiting blocks at once
        // The silence put into a hole is counted as sound: what follows is timed late.
        const bool afterHole = d.holeAt >= 0 && truth >= std::int64_t(d.holeAt * 1e9);
        const std::int64_t end = stamped - restamp - d.lead + (afterHole ? d.hole : 0);
        const std::int64_t kept = end + keeper.observe(end - kBlock, end, now);
        const double upset = restamp != 0 ? d.realignAt : afterHole ? d.holeAt : -1;
        const bool settling = upset >= 0 && double(truth) < (upset + settle) * 1e9;
        if (truth > 3'000'000'000 && !settling)
            worst = std::max(worst, std::abs(kept - truth));
    }
    return worst;
}

} // namespace

TEST(DriftKeeper, KeepsTheSoundWithinAStepOfTheClock) {
    const Device devices[] = {
        {"on the clock", 0, -1, 0},
        {"on the clock, stalling reader", 0, -1, 700},
        {"timed 300 ms early", 0, -1, 0, -1, 0, false, 300 * kMs},
        {"timed 300 ms late, 100 ppm slow", -100, -1, 0, -1, 0, false, -300 * kMs},
        {"100 ppm fast", 100, -1, 0},
        {"100 ppm slow", -100, -1, 0},
        {"300 ppm fast, stalling reader", 300, -1, 450},
        {"100 ppm fast, realigning itself", 100, 300, 0},
        {"100 ppm fast, a 33 ms hole filled", 100, -1, 0, 170, 33 * kMs},
        {"60 ppm fast, busy machine", 60, -1, 0, -1, 0, true},
        {"on the clock, busy machine, a 60 ms hole filled", 0, -1, 0, 500, 60 * kMs, true},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        // Up to 15 ms of the scheduling noise can sit in the first estimate.
        EXPECT_LE(worstError(d, 1200), DriftKeeper::kStepNs + 16 * kMs);
    }
}

TEST(DriftKeeper, LeavesASteadyDeviceAlone) {
    DriftKeeper keeper(kBlock);
    const std::int64_t first = keeper.observe(0, kBlock, 2 * kBlock + 3 * kMs);
    EXPECT_EQ(first, 3 * kMs);
    for (std::int64_t k = 2; k <= 60'000; ++k) // ten minutes, read up to 6 ms late
        keeper.observe((k - 1) * kBlock, k * kBlock, (k + 1) * kBlock + (k % 7) * kMs);
    EXPECT_EQ(keeper.correction(), first);
}

TEST(DriftKeeper, StartsOverAfterAFlush) {
    DriftKeeper keeper(kBlock);
    for (std::int64_t k = 1; k <= 30'000; ++k) // five minutes, 200 ppm fast
        keeper.observe((k - 1) * kBlock, k * kBlock, (k + 1) * kBlock - k * kBlock / 5000);
    ASSERT_LT(keeper.correction(), -40 * kMs);
    keeper.restart();
    EXPECT_EQ(keeper.correction(), 0);
    for (std::int64_t k = 1; k <= 1'000; ++k)
        EXPECT_EQ(keeper.observe((k - 1) * kBlock, k * kBlock, (k + 1) * kBlock), 0);
}
