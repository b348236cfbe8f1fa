// The frame-timing callback's arithmetic, fed with made-up frames.

#include "recorder/engine/frametiming.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using platform::media::E_FAIL;
using platform::media::MediaSample;
using platform::media::S_OK;
using recorder::CGrabCB;
using recorder::FrameTimingStats;

namespace {

// Builds a timed sync-point sample. Seconds are scaled by 1e7 into integer ticks, and the end lies
// length seconds later (0.04 by default), which the status line reports as tFrame=40.
MediaSample frameAt(double seconds, double length = 0.04) {
    MediaSample s;
    s.hasTime = true;
    s.start = std::int64_t(seconds * 1e7);
    s.end = std::int64_t((seconds + length) * 1e7);
    s.length = 1000;
    s.syncPoint = true;
    return s;
}

struct Timing : ::testing::Test {
    FrameTimingStats stats;
    std::atomic<bool> stopping{false};
    // The callback holds the stats and the stopping flag; those members are declared before it, so
    // both exist when it is constructed.
    CGrabCB callback{stats, &stopping};

    platform::media::HRESULT feed(double t) {
        const MediaSample s = frameAt(t);
        return callback.SampleCB(t, &s);
    }
};

} // namespace

TEST_F(Timing, GapsCountFromTheSecondFrameWithTime) {
    // A previous time of exactly 0 counts as none.
    struct Case {
        std::vector<double> times;
        int gapCount;
        int gapSum;
        const char* lastLine;
    } cases[] = {
        {{0.0, 0.1, 0.2}, 3, 100, "SampleTime: 0.20 tFrame=40 diff=100 fps=0 len=1000 sync=0"},
        {{0.04, 0.08}, 2, 40, "SampleTime: 0.08 tFrame=40 diff=40 fps=0 len=1000 sync=0"},
        {{0.0, 0.0}, 2, 0, "SampleTime: 0.00 tFrame=40 diff=0 fps=0 len=1000 sync=0"},
    };
    for (const Case& c : cases) {
        FrameTimingStats fresh;
        CGrabCB cb(fresh, nullptr);
        for (double t : c.times) {
            const MediaSample s = frameAt(t);
            EXPECT_EQ(cb.SampleCB(t, &s), S_OK);
        }
        EXPECT_EQ(fresh.FrameGapCount.load(), c.gapCount);
        EXPECT_EQ(fresh.FrameGapSum.load(), c.gapSum);
        EXPECT_EQ(fresh.statusText(), QLatin1String(c.lastLine));
    }
}

TEST_F(Timing, FramesOutOfOrderAreRefusedAndChangeNothing) {
    ASSERT_EQ(feed(0.5), S_OK);
    // Once a nonzero previous time exists, an equal or earlier time is refused with E_FAIL, and
    // the previous time and the gap count stay as they were.
    EXPECT_EQ(feed(0.5), E_FAIL);
    EXPECT_EQ(stats.statusText(), QStringLiteral("FAIL SampleTime=0.50 prevTime=0.50"));
    EXPECT_EQ(feed(0.4), E_FAIL);
    EXPECT_EQ(feed(-1.0), E_FAIL);
    EXPECT_EQ(stats.PrevSampleTime.load(), 0.5);
    EXPECT_EQ(stats.FrameGapCount.load(), 1);
    EXPECT_EQ(callback.SampleCB(0.6, nullptr), E_FAIL) << "no sample";
}

TEST_F(Timing, TheRateIsTheAverageOfAHundredGaps) {
    struct Case {
        int gapMs[2]; // the first 50 gaps, then the next 50
        int fps;
    } cases[] = {{{40, 40}, 25}, {{45, 46}, 22}, {{0, 0}, 0}};
    for (const Case& c : cases) {
        FrameTimingStats fresh;
        CGrabCB cb(fresh, nullptr);
        double t = 1.0;
        const MediaSample first = frameAt(t);
        cb.SampleCB(t, &first); // diff 0: the first gap of the hundred
        for (int i = 1; i < 100; ++i) {
            // The first call adds a zero gap, so a hundred gaps close the average. For 45/46 that
            // is 49 x 45 + 50 x 46 = 4505 ms, or 45.05 ms per frame and 22 fps; for 40/40, 3960 ms
            // gives 39.6 ms and 25 fps.
            t += (i < 50 ? c.gapMs[0] : c.gapMs[1]) / 1000.0 + 1e-9;
            const MediaSample s = frameAt(t);
            cb.SampleCB(t, &s);
        }
        EXPECT_EQ(fresh.GrabberFps.load(), c.fps);
        if (c.fps) {
            EXPECT_EQ(fresh.FrameGapCount.load(), 0) << "counting starts again";
            EXPECT_EQ(fresh.FrameGapSum.load(), 0);
        }
    }
}

TEST_F(Timing, AStopUnderWayIsNotMeasured) {
    ASSERT_EQ(feed(1.0), S_OK);
    // While stopping is set, a frame is accepted with S_OK, but neither its time nor a gap is
    // recorded.
    stopping = true;
    EXPECT_EQ(feed(1.04), S_OK);
    EXPECT_EQ(stats.PrevSampleTime.load(), 1.0);
    EXPECT_EQ(stats.FrameGapCount.load(), 1);
}

TEST_F(Timing, BuffersAreNotOffered) {
    const std::uint8_t byte = 0;
    EXPECT_EQ(callback.BufferCB(0.1, &byte, 1), platform::media::E_NOTIMPL);
}
