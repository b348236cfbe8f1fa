/*
 * Unit tests for the engine's encoder settings: reading DVD options from a mode bit set, computing
 * the DVD video bitrate from the recording time limit, building the parameter lists for the video,
 * mux, scaler, sink and audio encoders, and adjusting capture rectangles. The fixture resets the
 * global settings store and DVD values around each test. TempWorld records any messages the code
 * shows and supplies queued answers to its questions. Table-driven cases use SCOPED_TRACE or
 * streamed context so that a failing row names itself.
 */
#include "recorder/control/dvdbitrate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/capturerect.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/engine/encoderparameters.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

using namespace recorder;
using testsupport::TempWorld;

namespace {

// Both settingsStore() and dvdValues() are process-wide objects, so the fixture assigns fresh
// defaults before and after each test; without the TearDown reset, values set here would leak into
// later tests in the same binary.
class EncoderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settingsStore() = SettingsStore{};
        dvdValues() = DvdValues{};
    }
    void TearDown() override {
        settingsStore() = SettingsStore{};
        dvdValues() = DvdValues{};
    }
    // The reference is bound at construction, before SetUp runs; SetUp assigns into the same
    // object, so the reference stays valid and sees the reset values.
    SettingsStore& store = settingsStore();
    TempWorld world;
};

// Returns the value of the first entry whose id equals the given one. A missing id records a
// non-fatal failure and returns -1, so the test keeps going and the comparison that follows also
// fails.
std::int32_t valueOf(const ParameterList& list, const char* id) {
    for (const ParameterValue& p : list)
        if (QLatin1String(p.id) == QLatin1String(id))
            return p.value;
    ADD_FAILURE() << "no parameter " << id;
    return -1;
}

TEST_F(EncoderSettingsTest, ReadDvdOptions) {
    // Each row gives a mode bit set, whether reading should succeed (result 1 means an empty
    // lacking string) and the expected DVD values and frame size. Failing rows also give the exact
    // text that names what is lacking.
    struct Case {
        int mode;
        int result;
        int format, standard, aspect, width, height;
        const char* message;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, "DVD options are not specified..."},
        {1, 0, 0, 0, 0, 0, 0, "TV standard NTSC/PAL not specified..."},
        {1 | 2 | 32, 1, 4, 2, 3, 720, 480, nullptr},
        {1 | 4 | 16, 1, 3, 1, 2, 720, 576, nullptr},
        {1 | 2 | 4 | 8 | 16, 1, 4, 2, 0, 720, 480, nullptr}, // both: NTSC wins
        {2, 1, 0, 2, 0, 720, 480, nullptr},                  // no DVD output bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DvdValues dvd;
        DvdFrame frame;
        // ReadDvdOptions returns a description of what is missing instead of showing it; the next
        // checks confirm that nothing reached the message log.
        const QString lacking = ReadDvdOptions(c.mode, dvd, frame);
        EXPECT_EQ(lacking.isEmpty(), c.result == 1);
        EXPECT_TRUE(world.shownMessages().isEmpty()) << "the options are read, not shown";
        if (c.message) {
            EXPECT_EQ(lacking, QLatin1String(c.message));
            continue;
        }
        // Every row that reads successfully expects mux mode 7, whatever its mode bits.
        EXPECT_EQ(dvd.DvdMuxMode, 7);
        EXPECT_EQ(dvd.DvdVideoFormat, c.format);
        EXPECT_EQ(dvd.DvdTvStandard, c.standard);
        EXPECT_EQ(dvd.DvdAspectCode, c.aspect);
        // The frame is active only when the mode has kDvdModeOutput; the last row still expects
        // the frame size to be filled without that bit.
        EXPECT_EQ(frame.active, (c.mode & kDvdModeOutput) != 0);
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
    }
}

// The rate follows store.record.MaxFileTime. A limit of 7200 seconds gives 3000, and (3000 + 1500)
// * 7200 / 8 = 4050000 stays under the same 4100000 bound that is checked for the long limit
// below.
TEST_F(EncoderSettingsTest, DvdBitrateForTheTimeLimit) {
    store.DvdActive = true;
    store.record.MaxFileTime = 7200;
    EXPECT_EQ(ComputeDvdVideoBitrate(false), 1);
    EXPECT_EQ(dvdValues().DvdVideoBitrate, 3000);
    EXPECT_TRUE(world.shownMessages().isEmpty());

    // A 600-second limit gives the full rate of 8000 rather than a rate scaled to the time.
    store.record.MaxFileTime = 600;
    EXPECT_EQ(ComputeDvdVideoBitrate(false), 1);
    EXPECT_EQ(dvdValues().DvdVideoBitrate, 8000) << "short recordings get the full rate";

    // No time limit: nothing computed.
    store.record.MaxFileTime = 0;
    // A zero limit returns 0 and leaves the previous rate of 8000 in dvdValues() untouched.
    EXPECT_EQ(ComputeDvdVideoBitrate(false), 0);
    EXPECT_EQ(dvdValues().DvdVideoBitrate, 8000);

    // Long limits pass below 2000 kbit/s: one question, unless quiet.
    store.record.MaxFileTime = 18000;
    // The queued "yes" answers the low-bitrate question, so the call returns 1 and keeps the low
    // rate.
    world.answer({QStringLiteral("yes")});
    EXPECT_EQ(ComputeDvdVideoBitrate(false), 1);
    const QStringList asked = world.shownMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked[0].startsWith(QStringLiteral("The bitrate necessary to produce a DVD size smaller "
                                           "than 4 GB is too low (1900 kbps).")));
    // A rate in kbit/s times seconds, divided by 8, gives kilobytes; with 1500 added to the rate,
    // 18000 seconds must still come out below 4100000.
    EXPECT_LT((dvdValues().DvdVideoBitrate + 1500LL) * 18000 / 8, 4100000);
    world.clearShownMessages();
    // Answering "no" makes the call return 0; passing true then computes the rate without asking,
    // so no message is recorded.
    world.answer({QStringLiteral("no")});
    EXPECT_EQ(ComputeDvdVideoBitrate(false), 0);
    world.clearShownMessages();
    EXPECT_EQ(ComputeDvdVideoBitrate(true), 1);
    EXPECT_TRUE(world.shownMessages().isEmpty());
    // An absurd limit never gives a negative rate.
    store.record.MaxFileTime = 2000000000;
    EXPECT_EQ(ComputeDvdVideoBitrate(true), 1);
    EXPECT_GT(dvdValues().DvdVideoBitrate, 0);

    // With DVD output off, the call succeeds whatever the limit.
    store.DvdActive = false;
    EXPECT_EQ(ComputeDvdVideoBitrate(false), 1);
}

TEST_F(EncoderSettingsTest, ParameterSets) {
    EncoderInputs in;
    DvdValues dvd;
    // Rates go in as kbit/s and come out as bit/s: 3000 becomes 3000000, with a maximum rate of
    // 4000000 for protocol 0.
    in.videoBitrate = 3000;
    in.protocol = 0;
    ParameterList video = mpeg2VideoEncoderParameters(in, dvd);
    ASSERT_EQ(video.size(), 11);
    EXPECT_EQ(valueOf(video, params::kVideoRate), 3000000);
    EXPECT_EQ(valueOf(video, params::kVideoMaxRate), 4000000);
    EXPECT_EQ(valueOf(video, params::kVideoParam7), 6);
    EXPECT_EQ(valueOf(video, params::kVideoFormat), 0);
    EXPECT_EQ(video[0].type, ParameterType::Int);
    // Entries carry a type as well as a value; the third video entry is AsRead, not Int.
    EXPECT_EQ(video[2].type, ParameterType::AsRead);

    // Protocol 8 doubles the video rate, so 3000 becomes 6000000.
    in.protocol = 8;
    EXPECT_EQ(valueOf(mpeg2VideoEncoderParameters(in, dvd), params::kVideoRate), 6000000)
        << "doubled for MP4";

    // With DVD active, the DVD bitrate replaces in.videoBitrate, so 5000 gives 5000000 even though
    // in.videoBitrate is still 3000. TV standard, aspect and mux mode are taken from the
    // DvdValues.
    in.dvdActive = true;
    in.dvdMode = 1 | 4;
    in.dvdVideoBitrate = 5000;
    dvd.DvdTvStandard = 1;
    dvd.DvdAspectCode = 3;
    dvd.DvdMuxMode = 7;
    video = mpeg2VideoEncoderParameters(in, dvd);
    EXPECT_EQ(valueOf(video, params::kVideoRate), 5000000);
    EXPECT_EQ(valueOf(video, params::kVideoParam7), 8);
    EXPECT_EQ(valueOf(video, params::kVideoParam8), 4);
    EXPECT_EQ(valueOf(video, params::kVideoFormat), 3);
    EXPECT_EQ(valueOf(video, params::kTvStandard), 1);
    EXPECT_EQ(valueOf(video, params::kAspect), 3);
    EXPECT_EQ(valueOf(mpegMuxParameters(in, dvd), params::kMuxMode), 7);
    in.dvdActive = false;
    // Without DVD, the mux mode is 1 even though dvd.DvdMuxMode is still 7.
    EXPECT_EQ(valueOf(mpegMuxParameters(in, dvd), params::kMuxMode), 1);

    in.resizeActive = true;
    in.resizeWidth = 720;
    in.resizeHeight = 576;
    const ParameterList scaler = scalerParameters(in);
    EXPECT_EQ(scaler[0].type, ParameterType::UInt);
    EXPECT_EQ(valueOf(scaler, params::kScalerWidth), 720);
    EXPECT_EQ(valueOf(mpegSinkParameters(), params::kSinkMode), 1);

    // Each pair holds an audio rate in kbit/s and its expected rate index; an index of -1 marks a
    // rate with no entry, for which the parameter list comes back empty.
    const int rates[][2] = {{64, 4}, {96, 6}, {128, 8}, {192, 10}, {256, 12}, {384, 14}, {80, -1}};
    for (const auto& r : rates) {
        in.audioBitrate = r[0];
        const ParameterList audio = mpegAudioEncoderParameters(in);
        if (r[1] < 0)
            EXPECT_TRUE(audio.isEmpty()) << "80 kbit/s keeps the encoder's own index";
        else
            EXPECT_EQ(valueOf(audio, params::kAudioRateIndex), r[1]);
    }
}

TEST(CaptureRectangle, ZeroShiftAndRounding) {
    // Each case runs zeroShift, then roundSize with the protocol's multiple. The 1000 x 563 area
    // from 100,100 to 1100,663 becomes 992 x 560 for protocols 7 and 8 but 1000 x 560 for protocol
    // 1; only the right and bottom edges move. A left or top at zero is moved, as the first two
    // rows show.
    struct Case {
        ScreenRect in;
        int protocol;
        ScreenRect out;
    } cases[] = {
        {{0, 0, 640, 480}, 0, {1, 1, 641, 481}},
        {{0, 10, -640, 490}, 0, {-1, 10, -1 + 640, 490}},
        {{100, 100, 1100, 663}, 7, {100, 100, 1092, 660}},
        {{100, 100, 1100, 663}, 1, {100, 100, 1100, 660}},
        {{100, 100, 1100, 663}, 8, {100, 100, 1092, 660}},
    };
    for (const Case& c : cases) {
        ScreenRect r = c.in;
        zeroShift(r);
        roundSize(r, sizeMultipleFor(c.protocol));
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << " protocol " << c.protocol;
    }
    // Scaling by 1.5 gives 150,150,2850,1500, which is clipped to the 2560 x 1440 device
    // rectangle. Scaling back divides by 1.5 and truncates, so 2560 becomes 1706 and 1440 becomes
    // 960, not the original 1900,1000.
    ScreenRect scaled{100, 100, 1900, 1000};
    scaleToDevice(scaled, 1.5, 1.5, QRect(0, 0, 2560, 1440));
    EXPECT_EQ(scaled, (ScreenRect{150, 150, 2560, 1440}));
    scaleToLogical(scaled, 1.5, 1.5);
    EXPECT_EQ(scaled, (ScreenRect{100, 100, 1706, 960}));
}

} // namespace
