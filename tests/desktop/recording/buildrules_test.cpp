// What a build does with the capture rectangle, and the builds that stop early.

#include "recordingworld.h"

#include "recorder/core/audiostate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/recordinggraph.h"
#include "recorder/engine/wmprofilebuilder.h"
#include "tests/support/mediaprobe.h"

#include <QFileInfo>

using recorder::settingsStore;
using testsupport::probeFile;

TEST_F(RecordingWorld, RecordedSizeIsRoundedPerFormat) {
    struct Case {
        int protocol;
        int width, height;
    } cases[] = {{8, 992, 560}, {1, 1000, 560}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        settings().Protocol = c.protocol;
        settings().xTop = 100;
        settings().yTop = 100;
        settings().xBottom = 1100;
        settings().yBottom = 663;
        const QString file = record(QStringLiteral("size%1").arg(c.protocol), 3);
        ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
        const auto p = probeFile(file);
        ASSERT_TRUE(p.video());
        EXPECT_EQ(p.video()->width, c.width);
        EXPECT_EQ(p.video()->height, c.height);
        engine.reset();
    }
}

TEST_F(RecordingWorld, RectangleAtTheScreenEdgeMovesOnePixel) {
    settings().Protocol = 0;
    settings().xTop = 0;
    settings().yTop = 0;
    settings().xBottom = 640;
    settings().yBottom = 360;
    ASSERT_FALSE(record(QStringLiteral("edge.mpg"), 3).isEmpty());
    EXPECT_EQ(settings().xTop, 1);
    EXPECT_EQ(settings().yTop, 1);
    EXPECT_EQ(settings().xBottom, 641);
    EXPECT_EQ(settings().yBottom, 361);
}

TEST_F(RecordingWorld, BuildsThatStopBeforeAFileIsMade) {
    const char* const kWindowsMediaRates =
        "Windows Media records 5 to 30 frames per second, video at 32 to 6000 kbit/s and sound at "
        "32, 64, 96, 128, 192 or 256 kbit/s. Change the frame rate or the bit rates in Settings.";
    struct Case {
        const char* what;
        int protocol;
        float frameRate;
        int videoBitrate;
        const char* message;
    } cases[] = {
        {"format 6 without a codec", 6, 25, 3000,
         "No video codec is chosen for this format. Choose one in Settings, Options, Installed "
         "video codecs."},
        {"an unknown format", 9, 25, 3000,
         "Unknown recording format 9. Choose a format in Settings."},
        {"profile frame rate 31", 1, 31, 3000, kWindowsMediaRates},
        {"profile bit rate 6001", 1, 25, 6001, kWindowsMediaRates},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clearShownMessages();
        settings().Protocol = c.protocol;
        settings().FrameRate = c.frameRate;
        settings().VideoBitrate = c.videoBitrate;
        settings().VideoCodec.clear();
        settingsStore().saveSettings();
        const QString none = settings().RecordingFolder + QStringLiteral("/none");
        EXPECT_EQ(start(none), 0);
        EXPECT_EQ(world.shownMessages().join(u'|'), QLatin1String(c.message));
        EXPECT_FALSE(
            QFileInfo::exists(settingsStore().DataFolder + QStringLiteral("/") +
                              QLatin1String(recorder::WmProfileBuilder::kProfileFileName)));
        EXPECT_FALSE(QFileInfo::exists(none));
        engine.reset();
    }
}

TEST_F(RecordingWorld, SoundFasterThan48kHzIsRefused) {
    recorder::audioState().MixSampleRate = 96000;
    const struct {
        int protocol;
        const char* message;
    } cases[] = {
        {0,
         "MPEG-2/DVD require audio sample rates of 44100 or 48000 (currently your audio is set to "
         "96000)\\n\\nClick OK to open the setup instructions"},
        {1, "Windows Media requires audio sample rates of 44100 or 48000 (currently your audio is "
            "set to "
            "96000)\\n\\nClick OK to open the setup instructions"},
    };
    for (const auto& c : cases) {
        world.clearShownMessages();
        settings().Protocol = c.protocol;
        settingsStore().saveSettings();
        EXPECT_EQ(start(settings().RecordingFolder + QStringLiteral("/fast")), 0);
        EXPECT_EQ(world.shownMessages(), QStringList{QLatin1String(c.message)});
        engine.reset();
    }
    EXPECT_EQ(hints.size(), 2);
    // With a named source the rate is not checked.
    world.clearShownMessages();
    settings().Spekto = 0;
    settings().AudioSource = QStringLiteral("Monitor of Speakers");
    settings().AudioOutput = QStringLiteral("Capture");
    settings().Protocol = 0;
    EXPECT_FALSE(record(QStringLiteral("named.mpg"), 2).isEmpty())
        << world.shownMessages().join(u'|').toStdString();
    recorder::audioState() = recorder::AudioState{};
}

TEST_F(RecordingWorld, OddFrameRatesPerScreenSource) {
    // The device source is given 29.97 as 30 (and keeps it); the background
    // source takes the rate cut to a whole number, 29, which MPEG-2 carries as
    // its nearest rate, 29.97.
    struct Case {
        int screen;
        double fileRate;
        float settingAfter;
    } cases[] = {{1, 30, 30.0f}, {0, 30000.0 / 1001, 29.97f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        settings().Protocol = 0;
        settings().Screen = c.screen;
        settings().FrameRate = 29.97f;
        const QString file = record(QStringLiteral("rate%1.mpg").arg(c.screen), 3);
        ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
        const auto p = probeFile(file);
        ASSERT_TRUE(p.video());
        EXPECT_NEAR(p.video()->frameRate, c.fileRate, 0.01);
        EXPECT_FLOAT_EQ(settings().FrameRate, c.settingAfter);
        engine.reset();
    }
}
