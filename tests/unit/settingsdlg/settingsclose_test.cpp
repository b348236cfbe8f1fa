/*
 * Tests closeSettings, which checks the settings dialog's controls in a fixed order. It may show
 * messages or ask questions, writes the accepted values into store.record, and saves the settings
 * file only when it returns Closed. Each table case starts from reset, a form that passes every
 * check. It changes one thing through prepare, queues answers through world.answer, then compares
 * the result, the messages shown and optional checks on form and store. facts, dvdValues and the
 * DVD bitrate question live outside the store, so reset clears them as well.
 */
#include "settingsworld.h"

#include "recorder/control/dvdbitrate.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/panel/settingsvalidation.h"

#include <functional>

using namespace recorder;
using namespace settingstest;

namespace {

// Compared whole against shownMessages, so the text must match exactly, including its escaped line
// breaks.
const char kNoAudioSource[] =
    "Audio source or audio input are not specified. Only video will be recorded.\\n\\nClick YES "
    "to setup the audio recording now or NO to exit";

class SettingsCloseTest : public SettingsWorld {
protected:
    // A dialog whose every value passes: Windows Media, one hour, sound set up.
    void reset() {
        // The path is kept across the store reset so the file checks look at one place.
        // AudioSource and AudioOutput are filled so the missing-sound question does not come up
        // unless a case clears one of them.
        const QString path = store.SettingsPath;
        settingsStore() = SettingsStore{};
        store.DataFolder = world.dataFolder();
        store.SettingsPath = path;
        facts() = StartupFacts{};
        dvdValues() = DvdValues{};
        resetDvdBitrateQuestion();
        world.clearShownMessages();
        s.AudioSource = QStringLiteral("Monitor of Null Output");
        s.AudioOutput = QStringLiteral("Out");
        form = SettingsForm{};
        form.format = QStringLiteral("Windows Media");
        form.videoBitrate = QStringLiteral("3000");
        form.audioBitrate = QStringLiteral("128");
        form.frameRate = QStringLiteral("25");
        form.recordingTime = QStringLiteral("01:00:00");
        form.recordingName = QStringLiteral("clip");
        audioSetupOpened = 0;
        statusLines.clear();
    }
    // Uses one monitor and counts the audio setup hook; tests that need the on-top or restore
    // hooks build their own env and call closeSettings directly.
    SettingsCloseEnv env() {
        SettingsCloseEnv e;
        e.screen = oneMonitor();
        e.openAudioSetup = [this] { ++audioSetupOpened; };
        e.status = [this](const QString& line) { statusLines << line; };
        return e;
    }
    CloseResult close() { return closeSettings(store, form, env()); }

    SettingsForm form;
    int audioSetupOpened = 0;
    QStringList statusLines;
};

// prepare edits the form and the settings before the close. answers are consumed in order by the
// questions asked. check is optional and runs only when set.
struct CloseCase {
    const char* name;
    std::function<void(SettingsForm&, Settings&)> prepare;
    QStringList answers;
    CloseResult result;
    QStringList messages;
    std::function<void(const SettingsForm&, const SettingsStore&)> check;
};

TEST_F(SettingsCloseTest, ChecksAndStoresTheControls) {
    using F = SettingsForm;
    using S = Settings;
    // Besides the commented cases, the table pins these rules. The frame rate must lie in 1..50,
    // so 60 and -5 are refused. An empty frame rate is stored as 25. Fractional rates such as
    // 29.97 and 23.97 pass as given. A time over a day asks first: 25:00:00 is 25*3600 = 90000
    // seconds when kept, and stays 0 when refused. An empty time asks about unlimited recording.
    // Windows Media still needs an audio bitrate.
    const CloseCase cases[] = {
        {"time without a leading zero",
         [](F& f, S&) { f.recordingTime = QStringLiteral("1:00:00"); },
         {},
         CloseResult::Stay,
         {QStringLiteral("Unknown stop time format! (hh:mm:ss)")},
         {}},
        {"one hour",
         [](F&, S&) {},
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) {
             // 01:00:00 is stored as 3600 seconds, and the text as typed is kept next to it.
             EXPECT_EQ(st.record.MaxFileTime, 3600);
             EXPECT_EQ(st.MaxFileTimeText, QStringLiteral("01:00:00"));
         }},
        {"longer than a day, kept",
         [](F& f, S&) { f.recordingTime = QStringLiteral("25:00:00"); },
         {QStringLiteral("yes")},
         CloseResult::Closed,
         {QStringLiteral("Recording time is greater than 24 hours or incorrect time "
                         "format.\\n\\nContinue?")},
         [](const F&, const SettingsStore& st) { EXPECT_EQ(st.record.MaxFileTime, 90000); }},
        {"longer than a day, refused",
         [](F& f, S&) { f.recordingTime = QStringLiteral("25:00:00"); },
         {QStringLiteral("no")},
         CloseResult::Stay,
         {QStringLiteral("Recording time is greater than 24 hours or incorrect time "
                         "format.\\n\\nContinue?")},
         [](const F&, const SettingsStore& st) { EXPECT_EQ(st.record.MaxFileTime, 0); }},
        {"29.97 frames",
         [](F& f, S&) { f.frameRate = QStringLiteral("29.97"); },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) { EXPECT_FLOAT_EQ(st.record.FrameRate, 29.97f); }},
        {"23.97 frames",
         [](F& f, S&) { f.frameRate = QStringLiteral("23.97"); },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) { EXPECT_FLOAT_EQ(st.record.FrameRate, 23.97f); }},
        {"empty frame rate is 25",
         [](F& f, S&) { f.frameRate.clear(); },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) { EXPECT_FLOAT_EQ(st.record.FrameRate, 25.0f); }},
        {"60 frames",
         [](F& f, S&) { f.frameRate = QStringLiteral("60"); },
         {},
         CloseResult::Stay,
         {QStringLiteral("Frame rate must be between 1 and 50")},
         {}},
        {"negative frame rate",
         [](F& f, S&) { f.frameRate = QStringLiteral("-5"); },
         {},
         CloseResult::Stay,
         {QStringLiteral("Frame rate must be between 1 and 50")},
         {}},
        {"both record boxes cleared",
         [](F& f, S& st) {
             // With both boxes unticked, the close ticks both back on and records neither
             // only-flag, overriding the AudioOnly 1 set beforehand.
             f.recordAudio = f.recordVideo = false;
             st.AudioOnly = 1;
         },
         {},
         CloseResult::Closed,
         {},
         [](const F& f, const SettingsStore& st) {
             EXPECT_TRUE(f.recordAudio && f.recordVideo);
             EXPECT_EQ(st.record.AudioOnly, 0);
             EXPECT_EQ(st.record.VideoOnly, 0);
             EXPECT_EQ(st.record.VideoBitrate, 3000);
             EXPECT_EQ(st.record.AudioBitrate, 128);
         }},
        {"video only",
         [](F& f, S&) { f.recordAudio = false; },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) {
             // Unticking audio alone records video only.
             EXPECT_EQ(st.record.VideoOnly, 1);
             EXPECT_EQ(st.record.AudioOnly, 0);
         }},
        {"audio only",
         [](F& f, S&) {
             // An empty video bitrate passes here because no video is recorded; the MPEG-2 and MP4
             // cases below refuse the same empty box.
             f.recordVideo = false;
             f.videoBitrate.clear();
         },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) {
             EXPECT_EQ(st.record.VideoOnly, 0);
             EXPECT_EQ(st.record.AudioOnly, 1);
         }},
        {"no video rate for MPEG-2",
         [](F& f, S&) {
             f.format = QStringLiteral("MPEG-2");
             f.videoBitrate.clear();
         },
         {},
         CloseResult::Stay,
         {QStringLiteral("Video Bitrate not specified")},
         {}},
        {"no video rate for MP4",
         [](F& f, S&) {
             f.format = QStringLiteral("MPEG-4 (MP4)");
             f.videoBitrate.clear();
         },
         {},
         CloseResult::Stay,
         {QStringLiteral("Video Bitrate not specified")},
         {}},
        {"no rates needed for MPEG-4 in AVI",
         [](F& f, S&) {
             // MPEG-4 in AVI needs neither bitrate and is stored as protocol 4.
             f.format = QStringLiteral("MPEG-4 (AVI)");
             f.videoBitrate.clear();
             f.audioBitrate.clear();
         },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) { EXPECT_EQ(st.record.Protocol, 4); }},
        {"no audio rate for Windows Media",
         [](F& f, S&) { f.audioBitrate.clear(); },
         {},
         CloseResult::Stay,
         {QStringLiteral("Audio Bitrate not specified")},
         {}},
        {"no sound source, set it up now",
         [](F&, S& st) { st.AudioOutput.clear(); },
         {QStringLiteral("yes")},
         CloseResult::Stay,
         {QLatin1String(kNoAudioSource)},
         [](const F& f, const SettingsStore&) { EXPECT_FALSE(f.recordAudio); }},
        {"no sound source, record video only",
         [](F&, S& st) { st.AudioSource.clear(); },
         {QStringLiteral("no")},
         CloseResult::Closed,
         {QLatin1String(kNoAudioSource)},
         [](const F&, const SettingsStore& st) {
             // Without an audio source or output, the question splits two ways. Yes keeps the
             // dialog open with audio unticked. No closes and records video only.
             EXPECT_EQ(st.record.VideoOnly, 1);
             EXPECT_EQ(st.record.AudioOnly, 0);
         }},
        {"universal audio driver in hide mode",
         [](F&, S& st) {
             // The driver with Hide on is refused outright.
             st.AudioGopher = 1;
             st.Hide = 1;
         },
         {},
         CloseResult::Stay,
         {QStringLiteral("Universal Audio Driver cannot be enabled in hide mode")},
         {}},
        {"universal audio driver with video only is switched off",
         [](F& f, S& st) {
             // The driver with audio unticked is switched off instead of refused, and the close
             // goes through.
             st.AudioGopher = 1;
             f.format = QStringLiteral("MPEG-2");
             f.recordAudio = false;
         },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) { EXPECT_EQ(st.record.AudioGopher, 0); }},
        {"universal audio driver needs MPEG-2",
         [](F&, S& st) { st.AudioGopher = 1; },
         {},
         CloseResult::Stay,
         {QStringLiteral("Only MPEG-2 can be used with Universal Audio Driver")},
         {}},
        {"universal audio driver refuses full screen",
         [](F& f, S& st) {
             // The full-screen refusal also unticks the box in the form and zeroes Fullscreen in
             // the record, so fixing the format alone is enough next time.
             st.AudioGopher = 1;
             f.format = QStringLiteral("MPEG-2");
             f.fullScreen = true;
         },
         {},
         CloseResult::Stay,
         {QStringLiteral("Full screen cannot be enabled when Universal Audio Driver is used")},
         [](const F& f, const SettingsStore& st) {
             EXPECT_FALSE(f.fullScreen);
             EXPECT_EQ(st.record.Fullscreen, 0);
         }},
        {"unlimited, refused",
         [](F& f, S&) { f.recordingTime.clear(); },
         {QStringLiteral("no")},
         CloseResult::Stay,
         {QStringLiteral("Continue with unlimited recording size or time ?")},
         {}},
        {"unlimited, kept",
         [](F& f, S&) { f.recordingTime.clear(); },
         {QStringLiteral("yes")},
         CloseResult::Closed,
         {QStringLiteral("Continue with unlimited recording size or time ?")},
         [](const F&, const SettingsStore& st) { EXPECT_EQ(st.record.MaxFileTime, 0); }},
        {"size limit in bytes",
         [](F& f, S&) { f.maxFileSize = QStringLiteral("700"); },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) {
             // The size box is in megabytes: 700 becomes 700*1048576 bytes in MaxFileBytes.
             EXPECT_EQ(st.record.MaxFileSize, 700);
             EXPECT_EQ(st.MaxFileBytes, 700LL * 1048576);
         }},
        {"DVD without a time",
         [](F& f, S&) {
             f.format = QStringLiteral("DVD");
             f.recordingTime.clear();
         },
         {},
         CloseResult::Stay,
         {QStringLiteral("When DVD is selected you must specify a recording time")},
         {}},
        {"DVD larger than a disc",
         [](F& f, S&) {
             // The oversized DVD close is refused, but the form is corrected to 4096 and 02:00:00,
             // so a second close can pass.
             f.format = QStringLiteral("DVD");
             f.maxFileSize = QStringLiteral("5000");
         },
         {},
         CloseResult::Stay,
         {QStringLiteral("When DVD is selected maximum file size must be 4 GB (4096 KB) or less. "
                         "Check also your recording time.")},
         [](const F& f, const SettingsStore&) {
             EXPECT_EQ(f.maxFileSize, QStringLiteral("4096"));
             EXPECT_EQ(f.recordingTime, QStringLiteral("02:00:00"));
         }},
        {"DVD of two hours without a size",
         [](F& f, S&) {
             f.format = QStringLiteral("DVD");
             f.recordingTime = QStringLiteral("02:00:00");
         },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) {
             // Two hours give 7200 seconds, the empty size is filled in as 4096, and the DVD video
             // bitrate comes out at 3000. The last line checks the sum (3000 + 1500) * 7200 / 8 =
             // 4,050,000, which is below 4,100,000.
             EXPECT_EQ(st.record.MaxFileSize, 4096);
             EXPECT_EQ(st.record.MaxFileTime, 7200);
             EXPECT_EQ(dvdValues().DvdVideoBitrate, 3000);
             EXPECT_LT((3000 + 1500) * 7200 / 8, 4100000);
         }},
        {"DVD smaller than a disc, made a disc",
         [](F& f, S&) {
             // A DVD size below 4096 asks first. Yes stores 4096; no keeps 2000, which is
             // 2000*1048576 bytes.
             f.format = QStringLiteral("DVD");
             f.maxFileSize = QStringLiteral("2000");
         },
         {QStringLiteral("yes")},
         CloseResult::Closed,
         {QStringLiteral("DVD file size is less than 4096 MB.\\n\\nClick YES to change to 4096 "
                         "MB, NO to keep the current value.")},
         [](const F&, const SettingsStore& st) { EXPECT_EQ(st.record.MaxFileSize, 4096); }},
        {"DVD smaller than a disc, kept",
         [](F& f, S&) {
             f.format = QStringLiteral("DVD");
             f.maxFileSize = QStringLiteral("2000");
         },
         {QStringLiteral("no")},
         CloseResult::Closed,
         {QStringLiteral("DVD file size is less than 4096 MB.\\n\\nClick YES to change to 4096 "
                         "MB, NO to keep the current value.")},
         [](const F&, const SettingsStore& st) {
             EXPECT_EQ(st.record.MaxFileSize, 2000);
             EXPECT_EQ(st.MaxFileBytes, 2000LL * 1048576);
         }},
        {"DVD rate too low for a very long recording, declined",
         [](F& f, S&) {
             // Twenty hours bring the DVD bitrate down to the 1900 kbps named in the message, and
             // declining keeps the dialog open.
             f.format = QStringLiteral("DVD");
             f.recordingTime = QStringLiteral("20:00:00");
         },
         {QStringLiteral("no")},
         CloseResult::Stay,
         {QStringLiteral("The bitrate necessary to produce a DVD size smaller than 4 GB is too "
                         "low (1900 kbps). This may result in decresed video quality. Check the "
                         "specified Recording Time.\\n\\nContinue ?")},
         {}},
        {"a codec's name is kept, a fixed format clears it",
         [](F& f, S& st) {
             // A codec name left in VideoCodec is cleared once a fixed format such as MPEG-2 is
             // closed with.
             st.VideoCodec = QStringLiteral("Motion JPEG Video Codec");
             f.format = QStringLiteral("MPEG-2");
             f.videoBitrate = QStringLiteral("6000");
         },
         {},
         CloseResult::Closed,
         {},
         [](const F&, const SettingsStore& st) {
             EXPECT_EQ(st.record.Protocol, 0);
             EXPECT_TRUE(st.record.VideoCodec.isEmpty());
         }},
    };
    // The file is removed after each case so the existence check in the next case sees only what
    // that close wrote.
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.prepare(form, s);
        // Answers are queued before the close because the questions are put inside closeSettings.
        world.answer(c.answers);
        EXPECT_EQ(close(), c.result);
        EXPECT_EQ(world.shownMessages(), c.messages);
        if (c.check)
            c.check(form, store);
        // Only a close that got through writes the file.
        EXPECT_EQ(QFile::exists(store.SettingsPath), c.result == CloseResult::Closed);
        QFile::remove(store.SettingsPath);
    }
}

// Every check stops at its own step: each fix lets the close get one step
// further, to the next message, until the dialog closes.
TEST_F(SettingsCloseTest, ChecksRunInOrder) {
    reset();
    s.AudioGopher = 1;
    s.Hide = 1;
    form.format = QStringLiteral("DVD");
    form.videoBitrate.clear();
    form.frameRate = QStringLiteral("99");
    // "1:00" is the malformed time that produces the stop-time message once the frame rate is
    // fixed.
    form.recordingTime = QStringLiteral("1:00");
    form.maxFileSize = QStringLiteral("9000");
    form.fullScreen = true;

    struct Step {
        const char* message;
        std::function<void()> fix;
    } steps[] = {
        {"Universal Audio Driver cannot be enabled in hide mode", [&] { s.Hide = 0; }},
        {"Video Bitrate not specified", [&] { form.videoBitrate = QStringLiteral("4000"); }},
        {"Frame rate must be between 1 and 50", [&] { form.frameRate = QStringLiteral("25"); }},
        {"Unknown stop time format! (hh:mm:ss)", [&] { form.recordingTime.clear(); }},
        {"When DVD is selected you must specify a recording time",
         [&] { form.recordingTime = QStringLiteral("01:00:00"); }},
        // This check corrects the two boxes itself.
        {"When DVD is selected maximum file size must be 4 GB (4096 KB) or less. Check also your "
         "recording time.",
         [&] {
             EXPECT_EQ(form.maxFileSize, QStringLiteral("4096"));
             EXPECT_EQ(form.recordingTime, QStringLiteral("02:00:00"));
         }},
        {"Full screen cannot be enabled when Universal Audio Driver is used",
         [&] { form.format = QStringLiteral("Windows Media"); }},
        {"Only MPEG-2 can be used with Universal Audio Driver",
         [&] { form.format = QStringLiteral("MPEG-2"); }},
    };
    // Each step clears the messages, expects Stay with exactly that one message and no file, then
    // applies its fix.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        world.clearShownMessages();
        ASSERT_EQ(close(), CloseResult::Stay);
        EXPECT_EQ(world.shownMessages(), QStringList{QString::fromUtf8(step.message)});
        EXPECT_FALSE(QFile::exists(store.SettingsPath));
        // Clearing the time gives the DVD needs-a-time message. Setting 01:00:00 with the size at
        // 9000 then reaches the DVD size check, which corrects both boxes itself.
        step.fix();
    }
    world.clearShownMessages();
    // The final close saves protocol 0 from MPEG-2 and 7200 from the DVD check's own correction.
    // It saves Fullscreen 0 because the driver check unticked the box.
    EXPECT_EQ(close(), CloseResult::Closed);
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
    EXPECT_EQ(savedValue("Protocol: "), QStringLiteral("0"));
    EXPECT_EQ(savedValue("Max File Time: "), QStringLiteral("7200"));
    EXPECT_EQ(savedValue("Fullscreen: "), QStringLiteral("0"));
}

TEST_F(SettingsCloseTest, FullScreenTakesTheDesktopAndTheLastStepSaves) {
    reset();
    form.fullScreen = true;
    form.keepOnTop = true;
    form.setTopWindow = true;
    form.showCursor = true;
    form.recordingName = QStringLiteral("lecture");
    bool onTop = false, topWindow = false, restored = false;
    SettingsCloseEnv e = env();
    // The hooks capture locals by reference, which holds because closeSettings calls them before
    // this test returns.
    e.setOnTop = [&](bool on) { onTop = on; };
    e.setTopWindow = [&](bool on) { topWindow = on; };
    e.restorePanel = [&] { restored = true; };
    ASSERT_EQ(closeSettings(store, form, e), CloseResult::Closed);
    EXPECT_TRUE(onTop && topWindow && restored);
    // The second status line gives the shifted region and the desktop size. Here the file also
    // gets the shifted 1 and 1921, unlike the preset path, which saved 0 and 1920.
    EXPECT_EQ(statusLines, (QStringList{QStringLiteral("SetRegion: Full Screen"),
                                        QStringLiteral("1,1,1921,1081 (1920,1080)")}));
    EXPECT_EQ(savedValue("Fullscreen: "), QStringLiteral("1"));
    EXPECT_EQ(savedValue("xTop: "), QStringLiteral("1"));
    EXPECT_EQ(savedValue("xBottom: "), QStringLiteral("1921"));
    EXPECT_EQ(savedValue("OnTop: "), QStringLiteral("1"));
    EXPECT_EQ(savedValue("SetTopWindow: "), QStringLiteral("1"));
    EXPECT_EQ(savedValue("Cursor: "), QStringLiteral("1"));
    // The recording name box ends up as the requested file name in facts.
    EXPECT_EQ(facts().RequestedFile, QStringLiteral("lecture"));
}

// Only resetDvdBitrateQuestion, called in reset, clears the once-per-run flag. The second close
// therefore skips the question, and the queued "no" is never read.
TEST_F(SettingsCloseTest, DvdRateIsAskedOncePerRun) {
    reset();
    form.format = QStringLiteral("DVD");
    form.recordingTime = QStringLiteral("20:00:00");
    world.answer({QStringLiteral("yes")});
    ASSERT_EQ(close(), CloseResult::Closed);
    EXPECT_EQ(world.shownMessages().size(), 1);
    world.clearShownMessages();
    world.answer({QStringLiteral("no")});
    EXPECT_EQ(close(), CloseResult::Closed);
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(SettingsCloseTest, AnUnwritableFileKeepsTheDialogOpen) {
    reset();
    // A path inside a missing folder makes the save fail, which keeps the dialog open and shows
    // one message.
    store.SettingsPath = world.root() + QStringLiteral("/no such folder/Settings.ini");
    EXPECT_EQ(close(), CloseResult::Stay);
    EXPECT_EQ(world.shownMessages().size(), 1);
}

} // namespace
