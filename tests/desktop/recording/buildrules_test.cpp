// What a build does with the capture rectangle, and the builds that stop early.

#include "recordingworld.h"

#include "recorder/core/audiostate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/wmprofilebuilder.h"
#include "tests/support/mediaprobe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

using recorder::settingsStore;
using testsupport::probeFile;

// Each case records the same 1000 by 563 rectangle (100 to 1100 across, 100 to 663 down) for three
// seconds. Format 8 is expected to cut both sides to multiples of 16, giving 992 by 560. Format 1
// keeps the width of 1000 and gives 560 for the height.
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

// A rectangle that touches the top-left corner, 0,0 to 640,360, is shifted by one pixel on both
// axes once the recording is made. The shift is written back into the settings as 1,1 to 641,361,
// which keeps the same 640 by 360 size.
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

// Each case is refused before anything is written. The start returns 0 and shows exactly the
// expected text. Afterwards neither the Windows Media profile file in the data folder nor the
// output file exists.
TEST_F(RecordingWorld, BuildsThatStopBeforeAFileIsMade) {
    // Each Windows Media case goes past a single limit, frame rate 31 above 30 or video 6001 above
    // 6000 kbit/s, and both share this one text.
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
        // Shown messages are cleared first, so the comparison at the end sees only this case's
        // text.
        world.clearShownMessages();
        settings().Protocol = c.protocol;
        settings().FrameRate = c.frameRate;
        settings().VideoBitrate = c.videoBitrate;
        // The codec is cleared in every case, and that is what makes format 6 stop for lack of a
        // codec.
        settings().VideoCodec.clear();
        settingsStore().saveSettings();
        // The path is named none because it must never come to exist: the build has to stop before
        // creating it.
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

// A mix rate of 96000 is refused for both MPEG-2 (format 0) and Windows Media (format 1) while no
// source is named. The text carries the rate the audio state holds.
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
    // Two hints are expected, as many as the refused cases above.
    EXPECT_EQ(hints.size(), 2);
    // With a named source the rate is not checked.
    world.clearShownMessages();
    // Spekto 0 with a monitor source named takes the path where the rate is not checked, so the
    // same 96000 records with MPEG-2.
    settings().Spekto = 0;
    settings().AudioSource = QStringLiteral("Monitor of Speakers");
    settings().AudioOutput = QStringLiteral("Capture");
    settings().Protocol = 0;
    EXPECT_FALSE(record(QStringLiteral("named.mpg"), 2).isEmpty())
        << world.shownMessages().join(u'|').toStdString();
    // The audio state is global, so it is set back to its defaults here; otherwise the 96000 would
    // remain for later tests.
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
        // A tolerance of 0.01 keeps 29.97 and 30 apart, since they differ by 0.03.
        EXPECT_NEAR(p.video()->frameRate, c.fileRate, 0.01);
        EXPECT_FLOAT_EQ(settings().FrameRate, c.settingAfter);
        engine.reset();
    }
}

// The engine shows nothing itself: what stopped a build comes back as the
// step, the filter and the text, and the start shows that text.
TEST_F(RecordingWorld, AFailedBuildSaysWhichStepAndFilter) {
    // Each case fails at a different step: an unknown format at Format and a codec that is not
    // installed at Encoder. In both, the filter name is empty and exactly one message comes back.
    struct Case {
        const char* what;
        int protocol;
        QString codec;
        recorder::EngineStep step;
        const char* filter;
        const char* message;
    } cases[] = {
        {"an unknown format",
         9,
         {},
         recorder::EngineStep::Format,
         "",
         "Unknown recording format 9. Choose a format in Settings."},
        {"a codec that is not installed", 6, QStringLiteral("No Such Codec"),
         recorder::EngineStep::Encoder, "", "Cannot install codec No Such Codec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clearShownMessages();
        settings().Protocol = c.protocol;
        settings().VideoCodec = c.codec;
        // The engine's build is called directly, not through start, so any message shown here
        // could only have come from the engine itself. The request is made from the settings with
        // the fixture's screen.
        const recorder::EngineOutcome outcome = engine.build(recorder::requestFromSettings(
            settings().RecordingFolder + QStringLiteral("/none"), request.screen));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error.step, c.step);
        EXPECT_EQ(outcome.error.filter, QLatin1String(c.filter));
        ASSERT_EQ(outcome.messages.size(), 1);
        EXPECT_EQ(outcome.messages[0].text, QLatin1String(c.message));
        EXPECT_TRUE(world.shownMessages().isEmpty()) << "the engine showed a message itself";
        engine.reset();
    }
}

// A question the build cannot answer ends it; the start asks it and builds
// again with the answer, or records nothing.
TEST_F(RecordingWorld, QuestionsOfABuildAreAskedAndAnswered) {
    // Two cases use the loopback source and give both answers to the video-only question. The
    // other two name no source and cover both results of the source search. The messages list
    // every text shown, in order.
    struct Case {
        const char* what;
        int spekto;         // 1: the loopback source, which needs no name
        const char* answer; // to the first question
        bool searchFinds;   // the speaker-source search stores a source
        bool records;
        bool withSound;
        QStringList messages; // shown, in order
    } cases[] = {
        {"no sound set up, picture only: yes",
         1,
         "yes",
         false,
         true,
         false,
         {QStringLiteral(
             "Audio is not setup for recording. \\n\\nContinue recording video only?")}},
        {"no sound set up, picture only: no",
         1,
         "no",
         false,
         false,
         false,
         {QStringLiteral(
             "Audio is not setup for recording. \\n\\nContinue recording video only?")}},
        {"no source named, the search finds one",
         0,
         "ok",
         true,
         true,
         true,
         {QStringLiteral("Audio recording is not setup. Click OK to search for an audio source "
                         "that can record speaker sound.")}},
        {"no source named, the search finds none",
         0,
         "ok",
         false,
         false,
         false,
         {QStringLiteral("Audio recording is not setup. Click OK to search for an audio source "
                         "that can record speaker sound."),
          QStringLiteral("Could not setup audio recording. You can disable audio recording in "
                         "Settings. See Audio Troubleshooting under Help.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clearShownMessages();
        // One answer is queued for the first question of each case.
        world.answer({QLatin1String(c.answer)});
        settings().Protocol = 0;
        settings().VideoOnly = 0;
        settings().Spekto = c.spekto;
        // No source or output is named, so with Spekto 0 the build cannot go on without a search.
        settings().AudioSource.clear();
        settings().AudioOutput.clear();
        settingsStore().saveSettings();
        recorder::StartHelp help;
        // When the search finds a source, it writes a monitor source and its output into the
        // settings and returns true, so the start can build again with sound. Otherwise it returns
        // false and nothing is recorded.
        help.searchAudioSource = [this, &c] {
            if (!c.searchFinds)
                return false;
            settings().AudioSource = QStringLiteral("Monitor of Speakers");
            settings().AudioOutput = QStringLiteral("Capture");
            return true;
        };
        request.outputFile =
            settings().RecordingFolder + QStringLiteral("/asked%1.mpg").arg(c.spekto);
        // The file is removed first, so the existence check after a refused start cannot see a
        // file left by an earlier run.
        QFile::remove(request.outputFile);
        const int started = recorder::startRecording(engine, request, help);
        EXPECT_EQ(world.shownMessages(), c.messages);
        // A start counts as recording only when it returns 1; any other value means nothing was
        // recorded.
        ASSERT_EQ(started == 1, c.records);
        if (!c.records) {
            EXPECT_FALSE(QFileInfo::exists(request.outputFile));
            engine.reset();
            continue;
        }
        QElapsedTimer running;
        running.start();
        // The recording runs for about two seconds, with a wait of at most three, before stop
        // closes the file for probing.
        testsupport::waitUntil([&] { return running.elapsed() >= 2000; }, 3000);
        engine.stop();
        const auto p = probeFile(request.outputFile);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_TRUE(p.video());
        // Only the case whose search found a source has a sound stream; the picture-only yes
        // records video alone.
        EXPECT_EQ(p.audioCount(), c.withSound ? 1 : 0);
        engine.reset();
    }
}
