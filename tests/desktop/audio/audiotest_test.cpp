// The audio test dialog on the test desktop's sound server: the source list,
// the speaker input, the level test's verdicts, OK; the device checks before
// a recording; the speaker-source search; the running recorder's handler.

#include "audioworld.h"

#include "platform/bus/windowbus.h"
#include "recorder/audio/devicechecks.h"
#include "recorder/audio/sourcediscovery.h"
#include "recorder/audio/speakerinput.h"
#include "recorder/audio/windows/audiotestdlg.h"
#include "recorder/core/audiostate.h"
#include "recorder/core/settingsstore.h"
#include "tests/support/programrunner.h"

#include <QComboBox>
#include <QDir>

using namespace recorder;
using testsupport::waitUntil;

namespace {

// Returns the texts of all combo items in list order, so tests can search and count them.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The dialog's report uses "\n"; it is changed to "\r\n" so it can be compared with the report
// constants and with the CRLF literals below.
QString report(const audio::AudioTestDlg& dialog) {
    return dialog.report().replace(u'\n', QLatin1String("\r\n"));
}

} // namespace

TEST_F(AudioWorld, AudioTestFindsTheSpeakerSourceAndHearsTheTestSound) {
    // The added output's monitor appears in the source list as "Monitor of Headphones", next to
    // "Monitor of Speakers".
    addOutput(QStringLiteral("Headphones"));
    Settings& s = settings();
    s.Spekto = 0;
    s.AudioInput = QStringLiteral("Microphone"); // from another source: replaced by the match
    audio::AudioTestDlg dialog(windows);
    // The controls are found by their ids, which serve as object names: 1213 is the source list
    // and 1031 the input list.
    const auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("1213"));
    const auto* inputs = dialog.findChild<QComboBox*>(QStringLiteral("1031"));
    ASSERT_TRUE(sources && inputs);
    EXPECT_TRUE(items(sources).contains(QStringLiteral("Monitor of Speakers")))
        << items(sources).join(u'|').toStdString();
    EXPECT_TRUE(items(sources).contains(QStringLiteral("Monitor of Headphones")));
    // An empty AudioSource became the first listed source, and is selected.
    EXPECT_EQ(sources->currentText(), s.AudioSource);
    EXPECT_EQ(inputs->currentText(), QStringLiteral("Stereo Mix"));
    EXPECT_EQ(s.AudioInput, QStringLiteral("Stereo Mix"));
    EXPECT_TRUE(report(dialog).startsWith(QStringLiteral("Run this test")));

    const QByteArray file = testsupport::TempWorld::readFile(settingsStore().DataFolder +
                                                             QStringLiteral("/TestAudio.txt"));
    // The file is read as UTF-16, so n bytes give n/2 code units. The hex dump is printed on
    // failure, since the text may be unreadable.
    const QString header =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(file.constData()), file.size() / 2);
    EXPECT_TRUE(header.startsWith(QStringLiteral("Pellora Video Capture-TestAudio ")))
        << file.toHex().toStdString();
    EXPECT_TRUE(header.endsWith(QStringLiteral("\r\n")));

    // Dropping the list down lists the sources again: a new one appears,
    // none twice.
    addOutput(QStringLiteral("Later"));
    // The pointer was found as const. Opening and closing the popup runs the relisting, which must
    // add the new output without duplicating existing ones.
    auto* sourceList = const_cast<QComboBox*>(sources);
    sourceList->showPopup();
    sourceList->hidePopup();
    EXPECT_TRUE(items(sources).contains(QStringLiteral("Monitor of Later")));
    EXPECT_EQ(items(sources).count(QStringLiteral("Monitor of Speakers")), 1);

    // Monitor of the default output, which the test sound plays into.
    const int speakers = items(sources).indexOf(QStringLiteral("Monitor of Speakers"));
    sourceList->setCurrentIndex(speakers);
    // The "trying" text must appear as soon as onTest returns, and the verdict must arrive within
    // 20 s.
    dialog.onTest();
    EXPECT_TRUE(report(dialog).contains(QStringLiteral("Playing sound. Trying to record...")))
        << report(dialog).toStdString() << world.shownMessages().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil(
        [&] { return report(dialog) == QLatin1String(audio::kReportRecordingOk); }, 20000))
        << report(dialog).toStdString();
    EXPECT_FALSE(dialog.testFailed());

    // Nothing reaches the speakers: the test sound ends without a verdict of sound.
    ASSERT_TRUE(pactl(
        {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1")}));
    // With the default sink muted the chosen monitor hears nothing. The verdict is still "silent
    // but found", not a plain failure.
    dialog.onTest();
    EXPECT_TRUE(waitUntil(
        [&] { return report(dialog) == QLatin1String(audio::kReportSilentButFound); }, 25000))
        << report(dialog).toStdString();

    // OK keeps the manual choice, once the level program runs.
    windows.recordAudioChecked = false;
    dialog.onOk();
    EXPECT_TRUE(waitUntil([&] { return dialog.result() == QDialog::Accepted; }, 20000));
    EXPECT_EQ(windows.audioLabel, QStringLiteral("Audio setup: MANUAL"));
    EXPECT_TRUE(windows.recordAudioChecked);
    EXPECT_EQ(windows.panelRestores, 1);
    EXPECT_EQ(s.Spekto, 0);
    EXPECT_EQ(s.AudioSource, QStringLiteral("Monitor of Speakers"));
    // The manual choice also sets the output to "Capture", and the source is written to the
    // settings file.
    EXPECT_EQ(s.AudioOutput, QStringLiteral("Capture"));
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("Audio Source: Monitor of Speakers")));
}

// The test sound plays into the speakers while the chosen source hears
// nothing: the verdict is the chosen source's, not the speakers'.
TEST_F(AudioWorld, AudioTestJudgesTheChosenSourceNotTheSpeakers) {
    addInput(QStringLiteral("Microphone")); // hears nothing
    addOutput(QStringLiteral("Quiet"));     // its monitor hears nothing
    Settings& s = settings();
    s.Spekto = 0;
    world.answer({});
    audio::AudioTestDlg dialog(windows);
    auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("1213"));
    ASSERT_TRUE(sources);
    // Each case selects a silent source and states the exact verdict expected once testing ends.
    const struct Case {
        QString source;
        QString inputBefore; // a source without inputs keeps the stored one
        QString expected;
    } cases[] = {
        {QStringLiteral("Microphone"), QStringLiteral("Line In"),
         QLatin1String(audio::kReportCannotRecord)},
        {QStringLiteral("Monitor of Quiet"), QStringLiteral("Microphone"),
         QLatin1String(audio::kReportSilentButFound)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        s.AudioInput = c.inputBefore;
        const int index = items(sources).indexOf(c.source);
        ASSERT_GE(index, 0) << items(sources).join(u'|').toStdString();
        sources->setCurrentIndex(index);
        // The count of playing streams before the test is saved, so the loop can wait until the
        // test sound has ended and the cases do not overlap.
        const int streams = playingStreams();
        dialog.onTest();
        ASSERT_TRUE(report(dialog).contains(QStringLiteral("Playing sound. Trying to record...")))
            << report(dialog).toStdString() << world.shownMessages().join(u'\n').toStdString();
        // Waits until the report leaves its "trying" state, whatever the verdict, and then
        // compares the report exactly.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QString now = report(dialog);
                return !now.contains(QStringLiteral("Trying to record"));
            },
            25000))
            << report(dialog).toStdString();
        EXPECT_EQ(report(dialog), c.expected);
        // The next case starts once this one's test sound has ended.
        EXPECT_TRUE(waitUntil([&] { return playingStreams() <= streams; }, 15000));
    }
}

TEST_F(AudioWorld, AudioTestWithAutoDetect) {
    settings().Spekto = 1;
    settings().AudioSource = QStringLiteral("VarAru5");
    world.answer({QStringLiteral("ok")});
    audio::AudioTestDlg dialog(windows);
    const auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("1213"));
    // With Auto Detect on, the source list stays empty and disabled, even though a stored
    // AudioSource is set.
    EXPECT_EQ(sources->count(), 0); // not listed while Auto Detect is on
    EXPECT_FALSE(sources->isEnabled());
    dialog.onDualAudio(); // allowed with Auto Detect checked
    EXPECT_TRUE(world.shownMessages().isEmpty());
    // Turning Auto Detect off fills the list and changes the report's hint. Dual audio is then
    // refused with exactly one message.
    dialog.onAutoDetect(); // off: the sources are listed
    EXPECT_GT(sources->count(), 0);
    EXPECT_TRUE(report(dialog).contains(QStringLiteral("from the list above")));
    dialog.onDualAudio();
    EXPECT_EQ(
        world.shownMessages(),
        QStringList{QStringLiteral("To use this feature you should check the Auto Detect button")});
    dialog.onAutoDetect(); // on again
    // OK with Auto Detect back on keeps Spekto at 1 and labels the set-up AUTO.
    dialog.onOk();
    EXPECT_EQ(settings().Spekto, 1);
    EXPECT_EQ(windows.audioLabel, QStringLiteral("Audio setup: AUTO"));
}

TEST_F(AudioWorld, AFailedTestThenCancelRecordsVideoOnly) {
    addOutput(QStringLiteral("Unplugged"));
    settings().Spekto = 0;
    settings().VideoOnly = 0;
    audio::AudioTestDlg dialog(windows);
    auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("1213"));
    const int unplugged = items(sources).indexOf(QStringLiteral("Monitor of Unplugged"));
    ASSERT_GE(unplugged, 0);
    sources->setCurrentIndex(unplugged);
    // The selected source no longer exists when the test runs, so onTest fails before it returns,
    // and testFailed is checked without waiting.
    removeLastOutput(); // gone between the listing and the test
    world.clearShownMessages();
    world.answer({});
    const QStringList& hints = windows.hints;
    dialog.onTest();
    EXPECT_TRUE(dialog.testFailed());
    EXPECT_EQ(report(dialog), QStringLiteral("\r\nCannot setup audio recording.\r\n"));
    const QStringList shown = world.shownMessages();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(
        QStringLiteral("Selected audio recording source is currently disabled")));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral(
        "Cannot setup audio recording. Make sure the audio source is not disabled.")));
    // The failure leaves exactly one hint, besides the first and last messages checked above.
    EXPECT_EQ(hints.size(), 1);
    // Cancel after a failed test switches to video-only recording and saves that setting to the
    // file.
    dialog.onCancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(settings().VideoOnly, 1);
    EXPECT_TRUE(settingsFile().contains(QStringLiteral("Video Only: 1")));
}

TEST_F(AudioWorld, MixFormatCheckAtEachOutputRate) {
    QStringList& hints = windows.hints;
    // In the rows, 44100 and 48000 pass silently with protocol 1, and 96000 passes silently with
    // protocol 4. With protocol 1, 96000 asks the ERROR 62 question, and "no" fails with one hint.
    // With protocol 7, "yes" runs the speaker-source search and passes.
    struct Case {
        int rate;
        int protocol;
        QString answer;
        bool ok;
        bool asked;
    } cases[] = {
        {44100, 1, "", true, false},   {48000, 1, "", true, false},   {96000, 4, "", true, false},
        {96000, 1, "no", false, true}, {96000, 7, "yes", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.protocol);
        // Each case uses a separately named output, such as "out96000_7" at 96000 Hz. The mix rate
        // read back must equal that output's rate in every case.
        useOutput(QStringLiteral("out%1_%2").arg(c.rate).arg(c.protocol), c.rate);
        settings().Protocol = c.protocol;
        settings().Spekto = 1;
        world.clearShownMessages();
        world.answer({c.answer});
        hints.clear();
        const audio::DeviceCheckResult r = audio::runDeviceChecks(windows);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.mixRate, c.rate);
        EXPECT_EQ(audioState().MixSampleRate, c.rate);
        const QStringList shown = world.shownMessages();
        // The question counts as asked only when the first message shown starts with the ERROR 62
        // text.
        EXPECT_EQ(!shown.isEmpty() && shown.first().startsWith(QStringLiteral(
                                          "ERROR 62 - Your system audio sample rate seems to be "
                                          "setup to 96000. This rate can only be used with AVI")),
                  c.asked)
            << shown.join(u'\n').toStdString();
        if (c.answer == "no") {
            EXPECT_EQ(hints.size(), 1);
        }
        if (c.answer == "yes") {
            // The search reports every source, then its choice; the manual set-up follows.
            EXPECT_TRUE(shown.size() >= 3 &&
                        shown[1].contains(QStringLiteral("FOUND Audio Source No.0 - ")))
                << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Audio source selected: ")));
            EXPECT_TRUE(shown.last().contains(QStringLiteral("/Stereo Mix")));
            EXPECT_EQ(settings().Spekto, 0);
            // The level program starts for the new source; the check does not wait for it.
            EXPECT_TRUE(
                waitUntil([] { return platform::findWindow(QStringLiteral("Tuldra")); }, 15000));
        }
    }
}

TEST_F(AudioWorld, SpeakerSourceSearchTakesTheFirstSource) {
    addOutput(QStringLiteral("Second"));
    settings().AudioInput = QStringLiteral("Line In");
    world.answer({});
    // The search returns 1, shows one "FOUND" message per source (at least two with "Second"
    // added) and one closing message. The first message names source No.0, which becomes
    // AudioSource, and the input changes from "Line In" to "Stereo Mix".
    ASSERT_EQ(audio::searchSpeakerSource(), 1);
    const QStringList shown = world.shownMessages();
    int found = 0;
    for (const QString& m : shown)
        found += m.contains(QStringLiteral("FOUND Audio Source No.")) ? 1 : 0;
    EXPECT_GE(found, 2); // one per source
    EXPECT_EQ(shown.size(), found + 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("No.0 - ") + settings().AudioSource));
    EXPECT_EQ(settings().AudioInput, QStringLiteral("Stereo Mix"));
    EXPECT_EQ(settings().AudioOutput, QStringLiteral("Capture"));
    EXPECT_TRUE(shown.last().endsWith(QStringLiteral("Click OK to continue recording.")));
}

TEST(RunningRecorder, LevelMeterReadingsReachThePanelHandler) {
    testsupport::TempWorld recorderWorld;
    // The recorder runs in its own temporary world. Its trace.log is polled until the panel has
    // started, before the test's own meter is launched.
    testsupport::ProgramRunner recorder(QStringLiteral("PelloraVideo"), {}, recorderWorld);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Tarvo")); }, 25000))
        << recorder.output().toStdString();
    // The panel's first tick closes a level meter with the automatic audio
    // set-up: the meter of this test starts after it.
    const QString tracePath = recorderWorld.root() + QStringLiteral("/trace.log");
    ASSERT_TRUE(waitUntil(
        [&] {
            return QString::fromUtf8(testsupport::TempWorld::readFile(tracePath))
                .contains(QStringLiteral("Panel started"));
        },
        25000));
    testsupport::ProgramRunner meter(QStringLiteral("Tuldra"), {QStringLiteral("mini_wnd")},
                                     recorderWorld);
    // At least five "update Tarvo" lines within 15 s show that the readings reach the running
    // panel's handler.
    EXPECT_TRUE(waitUntil(
        [&] {
            return QString::fromUtf8(testsupport::TempWorld::readFile(tracePath))
                       .count(QStringLiteral("update Tarvo")) >= 5;
        },
        15000));
    // The meter must exit with code 0. The recorder's exit code is not checked.
    platform::postMessage(QStringLiteral("Tuldra"), platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(meter.waitForExit(10000), 0);
    platform::postMessage(QStringLiteral("Pellora Video"), platform::WM_CLOSE, 0, 0);
    recorder.waitForExit(10000);
}

TEST(RunningRecorder, RecordingRefusedWhileTheOutputRunsAbove48000) {
    testsupport::TempWorld recorderWorld;
    SoundOutputs outputs;
    // The output runs at 96000 Hz before the recorder starts, and a single "no" is queued for the
    // question.
    ASSERT_TRUE(outputs.use(QStringLiteral("studio"), 96000));
    const QString tracePath = recorderWorld.root() + QStringLiteral("/trace.log");
    recorderWorld.answer({QStringLiteral("no")});
    testsupport::ProgramRunner recorder(QStringLiteral("PelloraVideo"), {}, recorderWorld);
    ASSERT_TRUE(waitUntil(
        [&] {
            return QString::fromUtf8(testsupport::TempWorld::readFile(tracePath))
                .contains(QStringLiteral("Panel started"));
        },
        30000))
        << recorder.output().toStdString()
        << recorderWorld.shownMessages().join(u'\n').toStdString();
    // No message may appear while the panel starts; the rate is checked only when a recording is
    // requested.
    ASSERT_TRUE(recorderWorld.shownMessages().isEmpty())
        << recorderWorld.shownMessages().join(u'\n').toStdString();
    platform::sendMessage(QStringLiteral("Tarvo"),
                          platform::registerWindowMessage(QStringLiteral("WM_RECORD_STOP_STR")), 0,
                          0);
    const QString refused = QStringLiteral("Setup your audio sample rate to 41100 or 48000");
    // The request must end in exactly two messages, ERROR 62 first, and the hints window must
    // open. The recordings folder must hold no file afterwards.
    EXPECT_TRUE(waitUntil([&] { return recorderWorld.shownMessages().contains(refused); }, 20000))
        << recorderWorld.shownMessages().join(u'\n').toStdString();
    const QStringList shown = recorderWorld.shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("ERROR 62 - ")));
    EXPECT_TRUE(waitUntil(
        [] { return platform::findWindow(QStringLiteral("Pellora Video - Hints")); }, 5000));
    const QDir recordings(recorderWorld.videosFolder() + QStringLiteral("/PLQ Recordings"));
    EXPECT_TRUE(recordings.entryList(QDir::Files).isEmpty());
    platform::postMessage(QStringLiteral("Pellora Video"), platform::WM_CLOSE, 0, 0);
    recorder.waitForExit(10000);
}
