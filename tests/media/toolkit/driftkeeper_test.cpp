// The sound drift keeper, fed with a simulated device: 10 ms blocks stamped
// by sample count, read after a fixed latency plus scheduling delays and
// stalls, the device running faster or slower than the clock.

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
    double ppm;          // how much faster than the clock the device runs
    double realignAt;    // seconds; the device re-stamps its blocks on the clock then (<0: never)
    std::int64_t stalls; // every this many blocks the reader stalls 80 ms (0: never)
};

// The largest distance, after the first estimate, between a block's kept end
// and its true end, leaving out SETTLE seconds after a realignment.
std::int64_t worstError(const Device& d, double seconds, double settle = 5) {
    DriftKeeper keeper;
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
        std::int64_t now = truth + 15 * kMs + std::int64_t(noise >> 28) * kMs; // up to 15 ms late
        if (d.stalls && k % d.stalls == 0)
            stallUntil = now + 80 * kMs;
        now = std::max(now, stallUntil); // a stalled reader reads the waiting blocks at once
        const std::int64_t end = stamped - restamp;
        const std::int64_t kept = end + keeper.observe(end, now);
        const bool settling = restamp != 0 && double(truth) < (d.realignAt + settle) * 1e9;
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
        {"100 ppm fast", 100, -1, 0},
        {"100 ppm slow", -100, -1, 0},
        {"300 ppm fast, stalling reader", 300, -1, 450},
        {"100 ppm fast, realigning itself", 100, 300, 0},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        // Up to 15 ms of the scheduling noise can sit in the first estimate.
        EXPECT_LE(worstError(d, 1200), DriftKeeper::kStepNs + 16 * kMs);
    }
}

TEST(DriftKeeper, LeavesASteadyDeviceAlone) {
    DriftKeeper keeper;
    for (std::int64_t k = 1; k <= 60'000; ++k) // ten minutes, read 12 ms after each end
        keeper.observe(k * kBlock, k * kBlock + 12 * kMs + (k % 7) * kMs);
    EXPECT_EQ(keeper.correction(), 0);
}

TEST(DriftKeeper, StartsOverAfterAFlush) {
    DriftKeeper keeper;
    for (std::int64_t k = 1; k <= 30'000; ++k) // five minutes, 200 ppm fast
        keeper.observe(k * kBlock, k * kBlock - k * kBlock / 5000 + 12 * kMs);
    ASSERT_LT(keeper.correction(), -40 * kMs);
    keeper.restart();
    EXPECT_EQ(keeper.correction(), 0);
    for (std::int64_t k = 1; k <= 1'000; ++k)
        EXPECT_EQ(keeper.observe(k * kBlock, k * kBlock + 12 * kMs), 0);
}
