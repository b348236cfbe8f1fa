// Where the recorded streams end: the verdict on each buffer, and live
// sources in a running pipeline cut at a time limit and at a stop request.

#include "platform/media/gstref.h"
#include "platform/media/streamcut.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

using namespace platform::media;

namespace {

constexpr GstClockTime kMs = GST_MSECOND;

TEST(StreamCut, VerdictOnEachBuffer) {
    const struct {
        const char* name;
        GstClockTime pts, cut;
        CutEdge edge;
        bool passedLast;
        CutVerdict verdict;
    } cases[] = {
        {"no cut", 5000 * kMs, GST_CLOCK_TIME_NONE, CutEdge::Before, false, CutVerdict::Keep},
        {"before the cut", 999 * kMs, 1000 * kMs, CutEdge::Before, false, CutVerdict::Keep},
        {"at a limit", 1000 * kMs, 1000 * kMs, CutEdge::Before, false, CutVerdict::Drop},
        {"past a limit", 1033 * kMs, 1000 * kMs, CutEdge::Before, false, CutVerdict::Drop},
        {"first at a stop", 1000 * kMs, 1000 * kMs, CutEdge::Through, false,
         CutVerdict::KeepAsLast},
        {"first past a stop", 1020 * kMs, 1000 * kMs, CutEdge::Through, false,
         CutVerdict::KeepAsLast},
        {"after the last", 1053 * kMs, 1000 * kMs, CutEdge::Through, true, CutVerdict::Drop},
        {"untimed, before any last", GST_CLOCK_TIME_NONE, 1000 * kMs, CutEdge::Through, false,
         CutVerdict::Keep},
        {"untimed, after the last", GST_CLOCK_TIME_NONE, 1000 * kMs, CutEdge::Through, true,
         CutVerdict::Drop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judgeBuffer(c.pts, c.cut, c.edge, c.passedLast), c.verdict);
    }
}

// A live test picture at 50 frames a second into a sink that notes the
// first and the last picture it got.
class LivePictures : public ::testing::Test {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        pipeline = ElementRef::adopt(gst_parse_launch(
            "videotestsrc is-live=true ! video/x-raw,width=64,height=48,framerate=50/1 ! "
            "fakesink name=sink sync=false",
            nullptr));
        ASSERT_TRUE(pipeline);
        ElementRef sink = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
        PadRef pad = PadRef::adopt(gst_element_get_static_pad(sink.get(), "sink"));
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &LivePictures::note, this, nullptr);
        cut.attach(pipeline.get());
        ASSERT_EQ(cut.sources(), 1);
        ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING),
                  GST_STATE_CHANGE_FAILURE);
    }
    void TearDown() override {
        cut.detach();
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
    static GstPadProbeReturn note(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<LivePictures*>(data);
        const GstClockTime pts = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
        GstClockTime none = GST_CLOCK_TIME_NONE;
        self->first.compare_exchange_strong(none, pts);
        self->last = pts;
        ++self->count;
        return GST_PAD_PROBE_OK;
    }
    bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QThread::msleep(2);
        }
        return true;
    }
    GstClockTime runningTime() const {
        return gst_element_get_current_running_time(pipeline.get());
    }

    ElementRef pipeline;
    StreamCut cut;
    std::atomic<GstClockTime> first{GST_CLOCK_TIME_NONE};
    std::atomic<GstClockTime> last{GST_CLOCK_TIME_NONE};
    std::atomic<int> count{0};
};

// A limit counts from the first picture; nothing from the limit on is kept,
// and the stream ends there by itself.
TEST_F(LivePictures, ALimitKeepsWhatCameBeforeItAndEndsTheStream) {
    cut.cutAfterFirst(300 * kMs, CutEdge::Before);
    ASSERT_TRUE(waitFor([&] { return cut.reached(); }, 3000));
    GstRef<GstBus> bus = GstRef<GstBus>::adopt(gst_element_get_bus(pipeline.get()));
    GstRef<GstMessage> end = GstRef<GstMessage>::adopt(
        gst_bus_timed_pop_filtered(bus.get(), 2 * GST_SECOND, GST_MESSAGE_EOS));
    EXPECT_TRUE(end) << "the stream did not end at the limit";
    const int kept = count;
    QThread::msleep(100);
    EXPECT_EQ(count, kept) << "pictures went on after the limit";
    EXPECT_LT(last - first, 300 * kMs);
    EXPECT_GE(last - first, 280 * kMs); // the last picture before the limit: 20 ms apart
    EXPECT_EQ(cut.cut(), first + 300 * kMs);
}

// A stop keeps the first picture at or after its moment, and nothing later.
TEST_F(LivePictures, AStopKeepsThePictureOfItsMoment) {
    ASSERT_TRUE(waitFor([&] { return count >= 10; }, 3000));
    const GstClockTime now = runningTime();
    cut.cutAt(now, CutEdge::Through);
    ASSERT_TRUE(waitFor([&] { return cut.reached(); }, 1000));
    const int kept = count;
    QThread::msleep(100);
    EXPECT_EQ(count, kept) << "pictures went on after the stop";
    EXPECT_GE(last, now);
    EXPECT_LT(last, now + 20 * kMs);
}

// A later cut replaces an earlier one that was not reached yet.
TEST_F(LivePictures, AStopBeforeTheLimitReplacesIt) {
    cut.cutAfterFirst(60 * 1000 * kMs, CutEdge::Before);
    ASSERT_TRUE(waitFor([&] { return count >= 5; }, 3000));
    EXPECT_FALSE(cut.reached());
    const GstClockTime now = runningTime();
    cut.cutAt(now, CutEdge::Through);
    ASSERT_TRUE(waitFor([&] { return cut.reached(); }, 1000));
    EXPECT_GE(last, now);
    EXPECT_LT(last, now + 20 * kMs);
}

} // namespace
