// The outside audio programs as the recorder starts, tells and closes them:
// the level meter, the universal audio driver and its dialog, the speaker
// test.

#include "audioworld.h"

#include "platform/core/knownfolders.h"
#include "platform/desktop/playsound.h"
#include "platform/media/pulsedevices.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/windows/uaddlg.h"
#include "recorder/core/audiostate.h"
#include "recorder/core/settingsstore.h"
#include "tests/support/programrunner.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

using namespace recorder;
using testsupport::waitUntil;

namespace {

// Matches the whole description exactly, so "gopher" does not match a source whose description
// only contains that word.
bool sourceListed(const QString& description) {
    for (const auto& s : platform::media::listPulseSources())
        if (s.description == description)
            return true;
    return false;
}

// Runs an audio program start and waits for its answer; nullopt when none
// came in time.
std::optional<bool> opening(const std::function<void(std::function<void(bool)>)>& start,
                            int milliseconds = 25000) {
    // The callback only records the answer. waitUntil polls until an answer arrives or the time
    // runs out, which is 25 s by default; with no answer the result stays nullopt.
    std::optional<bool> answer;
    start([&answer](bool ok) { answer = ok; });
    waitUntil([&] { return answer.has_value(); }, milliseconds);
    return answer;
}

// Success here means only that the completion callback ran within the time limit. It passes
// nullptr as the second argument, as driverOpened does.
bool levelProgramUpdated(int force) {
    return opening([force](std::function<void(bool)> done) {
               updateLevelProgram(force, nullptr, [done] { done(true); });
           })
        .has_value();
}

// The callback is passed through unchanged, so the driver's own true or false reaches the test.
std::optional<bool> driverOpened() {
    return opening([](std::function<void(bool)> done) { openDriverProgram(nullptr, done); });
}

} // namespace

// Force 1 starts the meter regardless of settings. The quiet level is the loudest of the last five
// readings, and the test sound must beat it by more than 20; with quiet at 12, a reading above 32
// is needed within 10 s.
TEST_F(AudioWorld, LevelMeterFeedsThePanelAndSetsTheVolume) {
    ASSERT_TRUE(levelProgramUpdated(1));
    ASSERT_TRUE(platform::findWindow(QStringLiteral("Tuldra"))) << trace().toStdString();
    ASSERT_TRUE(waitUntil([&] { return readings().size() >= 10; }, 10000)) << trace().toStdString();
    // The test desktop's quiet tone, then the test sound on top of it.
    const int quiet = loudestSince(readings().size() - 5);
    const size_t before = readings().size();
    ASSERT_TRUE(platform::playSoundAsync(platform::programPath(QStringLiteral("AudioTest_2.wav"))));
    EXPECT_TRUE(waitUntil([&] { return loudestSince(before) > quiet + 20; }, 10000))
        << "quiet " << quiet << ", loudest " << loudestSince(before);
    EXPECT_TRUE(trace().contains(QStringLiteral("update Tarvo")));

    const platform::MessageId volume =
        platform::registerWindowMessage(QStringLiteral("Tarvo message"));
    // Command 5 sets the default sink's volume to the percentage given, so 30 becomes 0.30, and
    // the answer is 1. Command 0 answers 0 and leaves the volume unchanged.
    EXPECT_EQ(platform::sendMessage(QStringLiteral("Tuldra"), volume, 5, 30), 1);
    double level = 0;
    ASSERT_TRUE(platform::media::getDefaultSinkVolume(level));
    EXPECT_NEAR(level, 0.30, 0.01);
    // Other commands leave the volume alone.
    EXPECT_EQ(platform::sendMessage(QStringLiteral("Tuldra"), volume, 0, 90), 0);
    ASSERT_TRUE(platform::media::getDefaultSinkVolume(level));
    EXPECT_NEAR(level, 0.30, 0.01);

    // A start-up with the automatic set-up closes it; the manual one keeps it.
    settings().Spekto = 0;
    ASSERT_TRUE(levelProgramUpdated(0));
    EXPECT_TRUE(platform::findWindow(QStringLiteral("Tuldra")));
    // With Spekto set to 1, a non-forced update must make the Tuldra window disappear within 10 s.
    settings().Spekto = 1;
    ASSERT_TRUE(levelProgramUpdated(0));
    EXPECT_TRUE(waitUntil([] { return !platform::findWindow(QStringLiteral("Tuldra")); }, 10000));
}

TEST_F(AudioWorld, DriverWindowOpensOnceAndFollowsThePanel) {
    Settings& s = settings();
    s.AudioGopher = 1;
    s.OnTop = 1;
    // The shown flag is reset so that the first open goes through the full show-and-place path
    // that the trace checks look for.
    audioState().DriverWindowShown = false;
    ASSERT_EQ(driverOpened(), true) << world.shownMessages().join(u'\n').toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return trace().contains(QStringLiteral("Sonvex: topmost 1")); }, 5000))
        << trace().toStdString();
    EXPECT_TRUE(trace().contains(QStringLiteral("Sonvex: show 1")));
    // The computer's sound is there as the source the capture process records.
    EXPECT_TRUE(waitUntil([] { return sourceListed(QStringLiteral("gopher")); }, 5000));

    // A window that exists is only shown and placed again.
    s.OnTop = 0;
    ASSERT_EQ(driverOpened(), true);
    EXPECT_TRUE(
        waitUntil([&] { return trace().contains(QStringLiteral("Sonvex: topmost 0")); }, 5000));
    // After two opens the capture source has started recording only once, so opening an existing
    // window starts no second capture.
    EXPECT_EQ(trace().count(QStringLiteral("source gopher records")), 1);

    // Each row gives the panel's visibility, the trace line that must appear, or none, and the
    // expected flag. The repeated rows show that an unchanged visibility sends nothing.
    struct Step {
        bool panelVisible;
        const char* expected; // trace line, or nullptr: nothing sent
        bool shownAfter;
    } steps[] = {
        {true, "Sonvex: show 9", true},
        {true, nullptr, true},
        {false, "Sonvex: show 6", false},
        {false, nullptr, false},
    };
    for (const Step& step : steps) {
        // Only trace text written after this snapshot is searched, and "nothing sent" means the
        // trace has not grown at all.
        const QString before = trace();
        followPanelWithDriverWindow(step.panelVisible);
        EXPECT_EQ(audioState().DriverWindowShown, step.shownAfter);
        if (step.expected)
            EXPECT_TRUE(waitUntil(
                [&] { return trace().mid(before.size()).contains(QLatin1String(step.expected)); },
                5000))
                << step.expected;
        else
            EXPECT_EQ(trace().size(), before.size());
    }
    // Closing the driver window must also remove the gopher source within 5 s.
    ASSERT_TRUE(closeWindow(QStringLiteral("USonvex")));
    EXPECT_TRUE(waitUntil([] { return !sourceListed(QStringLiteral("gopher")); }, 5000));
    // The flag follows the panel whether or not the window exists.
    followPanelWithDriverWindow(true);
    EXPECT_TRUE(audioState().DriverWindowShown);
}

// The three refusals are checked in order: video-only mode, then hide mode, then a "no" to the
// question. Each one must leave the box unchecked, show exactly one message and keep AudioGopher
// at 0.
TEST_F(AudioWorld, DriverDialogRefusesBeforeItAsks) {
    struct Case {
        int videoOnly, hide;
        QString answer;
        QString message;
    } cases[] = {
        {1, 1, "", "Universal Audio Driver cannot be enabled when audio recording is disabled"},
        {0, 1, "",
         "Universal Audio Driver cannot be enabled in hide mode. Please disable the hide "
         "mode and try again."},
        {0, 0, "no",
         "Universal Audio Driver should be used only if no other audio recording "
         "options are available. It is also necessary to disable Windows Sounds"},
    };
    for (const Case& c : cases) {
        settings().VideoOnly = c.videoOnly;
        settings().Hide = c.hide;
        world.clearShownMessages();
        world.answer({c.answer});
        audio::UADDlg dialog(windows);
        dialog.onEnableClicked();
        EXPECT_FALSE(dialog.enableBox()->isChecked());
        ASSERT_EQ(world.shownMessages().size(), 1);
        EXPECT_TRUE(world.shownMessages().first().startsWith(c.message)) << c.message.toStdString();
        EXPECT_EQ(settings().AudioGopher, 0);
    }
    EXPECT_FALSE(settingsFile().contains(QStringLiteral("Audio_Gopher: 1")));
}

TEST_F(AudioWorld, DriverSwitchedOnThenOff) {
    Settings& s = settings();
    s.Spekto = 0; // as the start-up leaves it while the driver is on
    s.Fullscreen = 1;
    s.Delay = 800;
    // These are references into windows, so later reads see whatever the dialog has written there.
    const bool& fullScreenBox = windows.fullScreenChecked;
    const bool& fullScreenEnabled = windows.fullScreenEnabled;
    const QString savedBefore = settingsFile();
    {
        // The answers are queued in order: "yes" to the warning, then "ok" to the next message.
        world.answer({QStringLiteral("yes"), QStringLiteral("ok")});
        audio::UADDlg dialog(windows);
        EXPECT_FALSE(dialog.delayBox()->isEnabled()); // the driver is off
        dialog.onEnableClicked();
        EXPECT_TRUE(dialog.enableBox()->isChecked());
        EXPECT_EQ(s.Fullscreen, 0);
        EXPECT_FALSE(fullScreenBox);
        // Enabling the driver turns off full screen and sets the capture rectangle to run from
        // 300,300 to 700,600.
        EXPECT_EQ(QRect(QPoint(s.xTop, s.yTop), QPoint(s.xBottom, s.yBottom)),
                  QRect(QPoint(300, 300), QPoint(700, 600)));
        EXPECT_EQ(settingsFile(), savedBefore); // nothing saved before Close
        dialog.delayBox()->setText(QStringLiteral("1500"));
        // Only Close saves the settings, which is why the file was unchanged until now. The typed
        // 1500 becomes the Delay.
        dialog.onClose();
        // Closed once the driver's window is there.
        EXPECT_TRUE(waitUntil([&] { return dialog.result() == QDialog::Accepted; }, 25000))
            << world.shownMessages().join(u'\n').toStdString();
    }
    EXPECT_EQ(s.AudioGopher, 1);
    EXPECT_EQ(s.Delay, 1500);
    EXPECT_TRUE(platform::findWindow(QStringLiteral("USonvex")));
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("Audio_Gopher: 1")));

    // Off again: the driver window goes, the automatic set-up takes over.
    world.clearShownMessages();
    world.answer({QStringLiteral("ok")});
    audio::UADDlg dialog(windows);
    EXPECT_TRUE(dialog.enableBox()->isChecked());
    EXPECT_EQ(dialog.delayBox()->text(), QStringLiteral("1500"));
    dialog.delayBox()->clear();
    // Unchecking closes the dialog without Close. The cleared delay box is saved as Delay 0, and
    // automatic set-up comes back with Spekto 1.
    dialog.onEnableClicked();
    // Closed once the level meter runs; the reminder follows.
    EXPECT_TRUE(waitUntil([&] { return !world.shownMessages().isEmpty(); }, 25000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Please verify your audio settings (Audio Setup/Test).")});
    EXPECT_TRUE(fullScreenEnabled);
    EXPECT_EQ(s.AudioGopher, 0);
    EXPECT_EQ(s.Spekto, 1);
    EXPECT_EQ(s.Delay, 0); // an empty box
    EXPECT_TRUE(waitUntil([] { return !platform::findWindow(QStringLiteral("USonvex")); }, 10000));
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("Audio_Gopher: 0")));
}

TEST_F(AudioWorld, SpeakerTestPlaysLeftThenRightAndShowsTheFormat) {
    // The speaker test must exit with code 0 within 20 s. The trace must report the format and
    // play left before right, with done after both.
    testsupport::ProgramRunner test(QStringLiteral("Spekto"), {QStringLiteral("-test")}, world);
    EXPECT_EQ(test.waitForExit(20000), 0);
    const QString t = trace();
    const qsizetype left = t.indexOf(QStringLiteral("Spekto: left")),
                    right = t.indexOf(QStringLiteral("Spekto: right"));
    EXPECT_TRUE(t.contains(
        QRegularExpression(QStringLiteral("Spekto: format Speakers: \\d+ Hz, Stereo, s16le"))))
        << t.toStdString();
    EXPECT_GE(left, 0);
    EXPECT_GT(right, left);
    EXPECT_GT(t.indexOf(QStringLiteral("Spekto: done")), right);
}
