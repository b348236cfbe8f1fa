// The audio set-up's plain rules: which input records the speakers, the
// level test's verdict, the silent test's text, the test file's bytes, the
// output rate check, the level meter's scale and the source it follows.

#include "outside/Tuldra/levelscale.h"
#include "outside/Tuldra/recordedsource.h"
#include "platform/bus/windowmessages.h"
#include "recorder/audio/devicechecks.h"
#include "recorder/audio/leveltest.h"
#include "recorder/audio/speakerinput.h"
#include "recorder/audio/testaudiofile.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QFile>

#include <limits>

using namespace recorder::audio;

// Each case pairs a list of input names with the index speakerInputIndex must pick, or -1 for
// none. Matching ignores letter case, and when two inputs match the later index is chosen.
TEST(SpeakerInput, LastSpeakerInputWins) {
    struct Case {
        QStringList inputs;
        int match;
    } cases[] = {
        {{"Microphone", "Line In", "Stereo Mix"}, 2},
        {{"Wave", "Stereo Mix"}, 1}, // both match: the later one
        {{"Stereo Mix", "Microphone"}, 0},
        {{"CD Audio", "Microphone"}, -1},
        {{"WAVE OUT MIX"}, 0}, // letter case does not matter
        {{"What U Hear", "Aux"}, 0},
        {{"Rec. Playback"}, 0},
        {{"Master Volume"}, 0},
        {{"StereoMix"}, 0},
        {{"Waveform of mic"}, 0}, // "wave" alone is enough
        {{}, -1},
    };
    // The joined input names are printed with a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(speakerInputIndex(c.inputs), c.match) << c.inputs.join(u'|').toStdString();
}

// silentTestReport gives the "found" text for an input name that holds one of the speaker words,
// spaces included, and the other text otherwise. The last two cases mark the length limit: 95 x's
// plus "wave" is 99 characters and is found, while 99 x's plus "wave" is 100 characters and is
// not.
TEST(SpeakerInput, SilentTestTextFollowsTheChosenInput) {
    const QString found = QString::fromLatin1(kReportSilentButFound);
    const QString none = QString::fromLatin1(kReportCannotRecord);
    struct Case {
        QString input;
        QString text;
    } cases[] = {
        {"Stereo Mix", found},
        {"What you hear", found},
        {"Master Volume", found},
        {"Rec. Playback", found},
        {"Wave Out", found},
        {"Microphone", none},
        {"", none},
        {"stereomix", none},                // the words need their space
        {QString(99, u'x') + "wave", none}, // 100 characters: too long
        {QString(95, u'x') + "wave", found},
    };
    for (const Case& c : cases)
        EXPECT_EQ(silentTestReport(c.input), c.text) << c.input.toStdString();
}

namespace {

// A level test calibrated on ten readings of (10, 30).
struct CalibratedTest : ::testing::Test {
    // Ten equal readings calibrate the baselines; each must give no verdict, and ASSERT stops
    // SetUp at the first one that does.
    void SetUp() override {
        test.start();
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(test.onReadings(10, 30), LevelVerdict::None);
    }
    LevelTest test;
};

} // namespace

// After ten readings of (10, 30), each baseline is that side's mean, and the counter stands at 14
// with the test still pending.
TEST_F(CalibratedTest, BaselineIsTheMeanOfTheFirstTenReadings) {
    EXPECT_EQ(test.baselineLeft(), 10);
    EXPECT_EQ(test.baselineRight(), 30);
    EXPECT_EQ(test.counter(), 14);
    EXPECT_TRUE(test.pending());
}

// The limit is strict: a reading exactly 20 above its baseline (30 against 10) is still quiet, and
// 21 above is sound.
TEST_F(CalibratedTest, MoreThanTwentyAboveEitherBaselineIsSound) {
    struct Case {
        int left, right;
        LevelVerdict verdict;
    } cases[] = {
        {30, 30, LevelVerdict::None},  // exactly 20 above on the left
        {10, 50, LevelVerdict::None},  // exactly 20 above on the right
        {31, 30, LevelVerdict::Sound}, // 21 above
        {10, 51, LevelVerdict::Sound}, {0, 0, LevelVerdict::None},
    };
    for (const Case& c : cases) {
        // Each case gets its own calibrated test, because once a test has a verdict, later
        // readings give None.
        LevelTest fresh;
        fresh.start();
        for (int i = 0; i < 10; ++i)
            fresh.onReadings(10, 30);
        EXPECT_EQ(fresh.onReadings(c.left, c.right), c.verdict) << c.left << "," << c.right;
    }
    EXPECT_EQ(test.onReadings(31, 30), LevelVerdict::Sound);
    // A Sound verdict moves the counter to 91, the same value the silence path ends on.
    EXPECT_EQ(test.counter(), 91);
    // One verdict per test.
    EXPECT_EQ(test.onReadings(100, 100), LevelVerdict::None);
}

// From counter 14, 76 quiet readings bring it to 90, where the verdict is Silence, and the counter
// moves on to 91. The 200 cap only matters if no verdict ever comes.
TEST_F(CalibratedTest, QuietUntilTheCounterReachesNinetyIsSilence) {
    int readings = 0;
    LevelVerdict verdict = LevelVerdict::None;
    while (verdict == LevelVerdict::None && readings < 200) {
        verdict = test.onReadings(10, 30);
        ++readings;
    }
    EXPECT_EQ(verdict, LevelVerdict::Silence);
    EXPECT_EQ(readings, 76); // counter 14 .. 90
    EXPECT_EQ(test.counter(), 91);
}

// takePending is true once, for the pending test, and false after that. From then on readings
// neither decide anything nor move the counter, which stays at 14.
TEST_F(CalibratedTest, NothingIsDecidedForATestNoLongerPending) {
    EXPECT_TRUE(test.takePending());
    EXPECT_FALSE(test.takePending()); // the first verdict wins
    EXPECT_EQ(test.onReadings(100, 100), LevelVerdict::None);
    EXPECT_EQ(test.counter(), 14);
}

TEST(LevelTest, OnlyTheCurrentTestsSoundEndsIt) {
    LevelTest test;
    // Each start returns a new id. soundEnded is true only for the latest id, and only while that
    // test is still pending.
    const int first = test.start();
    const int second = test.start(); // Test pressed again while the first sound plays
    EXPECT_FALSE(test.soundEnded(first));
    EXPECT_TRUE(test.soundEnded(second));
    test.takePending();
    EXPECT_FALSE(test.soundEnded(second));
}

// Without start() the ten readings still calibrate and move the counter to 14, but a loud reading
// after that gives no verdict and leaves the counter as it was.
TEST(LevelTest, CalibratesWithoutATestAndWaits) {
    LevelTest test; // the counter starts at 1, nothing pending
    for (int i = 0; i < 10; ++i)
        test.onReadings(5, 5);
    EXPECT_EQ(test.counter(), 14);
    EXPECT_EQ(test.onReadings(90, 90), LevelVerdict::None);
    EXPECT_EQ(test.counter(), 14);
}

// The header is one line in UTF-16 little endian with no byte order mark. Its first four bytes are
// 'P', 0, 'e', 0, and its size is two bytes per character. The date is written as month, day,
// two-digit year, then the time.
TEST(TestAudioFile, OneDatedLineInUtf16WithoutByteOrderMark) {
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 2));
    const QByteArray bytes = testAudioHeader(when);
    const QString expected =
        QStringLiteral("Pellora Video Capture-TestAudio 03/07/26 09:05:02\r\n");
    ASSERT_EQ(bytes.size(), expected.size() * 2);
    EXPECT_EQ(bytes.left(4), QByteArray("P\0e\0", 4));
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2),
        expected);

    testsupport::TempWorld world;
    const QString path = world.root() + QStringLiteral("/TestAudio.txt");
    // 500 bytes of old content are written first, to show that the file is replaced rather than
    // appended to.
    ASSERT_TRUE(testsupport::TempWorld::writeFile(path, QByteArray(500, 'x')));
    ASSERT_TRUE(writeTestAudioFile(path, when));
    EXPECT_EQ(testsupport::TempWorld::readFile(path), bytes); // made anew, not appended
    // A file inside a folder that does not exist is not created, and writeTestAudioFile returns
    // false.
    EXPECT_FALSE(writeTestAudioFile(world.root() + QStringLiteral("/missing/TestAudio.txt"), when));
}

// Rates up to 48000 pass and higher rates ask, except with protocol 4. A missing rate passes.
TEST(MixFormat, RatesAbove48000AskUnlessMpeg4InAvi) {
    struct Case {
        std::optional<int> rate;
        int protocol;
        MixRateAction action;
    } cases[] = {
        {44100, 1, MixRateAction::Pass},        {48000, 1, MixRateAction::Pass},
        {48001, 1, MixRateAction::Ask},         {96000, 0, MixRateAction::Ask},
        {96000, 7, MixRateAction::Ask},         {96000, 4, MixRateAction::Pass},
        {std::nullopt, 1, MixRateAction::Pass}, // no server answer: go on
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixRateAction(c.rate, c.protocol), c.action)
            << c.rate.value_or(0) << " protocol " << c.protocol;
}

// -6.0206 dB is half the full amplitude and gives 50; -12.0412 dB is a quarter and gives 25; -40
// dB is a hundredth and gives 1. Anything above 0 dB stays at 100, and -infinity and NaN both give
// 0.
TEST(LevelMeterScale, PeakAmplitudeInPercent) {
    struct Case {
        double db;
        int level;
    } cases[] = {
        {0.0, 100},
        {3.0, 100},
        {-6.0206, 50},
        {-12.0412, 25},
        {-40.0, 1},
        {-60.0, 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meter::levelFromPeakDb(c.db), c.level) << c.db;
}

// Of the streams whose program name equals the recorder's, the one with the highest number is
// followed, and one with an empty source is skipped. Other programs' streams never count, even
// with a higher number, like 12 in the fourth case.
TEST(LevelMeterSource, FollowsTheRecordersNewestStream) {
    const QString recorder = QStringLiteral("Pellora Video Capture");
    using meter::RecordingStream;
    struct Case {
        const char* what;
        std::vector<RecordingStream> streams;
        QString followed;
    } cases[] = {
        {"nothing records", {}, {}},
        {"only other programs record", {{"Tuldra", 3, "out.monitor"}, {"arecord", 4, "mic"}}, {}},
        {"the recorder's stream", {{"Tuldra", 3, "out.monitor"}, {recorder, 5, "mic"}}, "mic"},
        {"the newest of two",
         {{recorder, 9, "quiet.monitor"}, {recorder, 7, "mic"}, {"Tuldra", 12, "x"}},
         "quiet.monitor"},
        {"a stream whose source is unknown", {{recorder, 4, ""}, {recorder, 2, "mic"}}, "mic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(meter::followedSource(c.streams, recorder), c.followed);
    }
}

// Numbers from 0x400 on travel as WM_USER plus an offset, so 0x401 becomes "WM_USER+1" and back.
// An offset outside that range is taken as an ordinary name and gets a number at or above
// kFirstRegisteredMessage.
TEST(WindowMessages, PrivateMessagesTravelByNumber) {
    EXPECT_EQ(platform::messageWireName(0x401), QStringLiteral("WM_USER+1"));
    EXPECT_EQ(platform::messageFromWireName(QStringLiteral("WM_USER+2")), 0x402u);
    EXPECT_EQ(platform::messageWireName(platform::WM_CLOSE), QStringLiteral("WM_CLOSE"));
    // Out of the private range: an ordinary registered name.
    EXPECT_GE(platform::messageFromWireName(QStringLiteral("WM_USER+99999")),
              platform::kFirstRegisteredMessage);
}
