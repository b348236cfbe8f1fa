// The running recorder records, driven only from outside: its bus messages,
// its Settings.ini, and the files it leaves in the recording folder.

#include "platform/bus/windowbus.h"
#include "platform/core/codepage.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace testsupport;

namespace {

const QString kFrame = RunningRecorder::kFrame;
const QString kPanel = RunningRecorder::kPanel;

struct FormatCase {
    int protocol;
    const char* extension;
    const char* videoCodec;
    const char* audioCodec;
    const char* setting; // VideoCodec for format 6
};

class EveryFormat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { recorder = new RunningRecorder; }
    static void TearDownTestSuite() {
        delete recorder;
        recorder = nullptr;
    }
    static inline RunningRecorder* recorder = nullptr;
};

} // namespace

// A start request records, a second one stops; the file has the format's
// extension, plays with picture and sound, and its size is the one shown.
TEST_F(EveryFormat, StartAndStopRequestsRecordEachFormat) {
    RunningRecorder& r = *recorder;
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const FormatCase cases[] = {
        {0, ".mpg", "mpeg2video", "mp2", ""},
        {1, ".wmv", "wmv", "wmav2", ""},
        {3, ".wmv", "msmpeg4v3", "wmav2", ""},
        {2, ".dvd.mpg", "mpeg2video", "mp2", ""},
        {4, ".avi", "msmpeg4v3", "pcm_s16le", ""},
        {5, ".avi", "rawvideo", "pcm_s16le", ""},
        {6, ".avi", "mjpeg", "pcm_s16le", "Motion JPEG Video Codec"},
        {7, ".mp4", "h264", "aac", ""},
        {8, ".mpg", "mpeg2video", "mp2", ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.protocol);
        r.set({{"Protocol: ", QString::number(c.protocol)},
               {"Video Codec: ", QLatin1String(c.setting)}});
        const QStringList before = r.recordings();
        r.recordKey();
        ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
            << r.world.shownMessages().join('|').toStdString();
        r.runsSeen = r.trace().count("RUNNING");
        QElapsedTimer running;
        running.start();
        waitSeconds(3);
        // Both requests are taken at once: the file is as long as the wait.
        const double recorded = running.elapsed() / 1000.0;
        r.recordKey();
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList lines = r.statusLines();
                return !lines.isEmpty() && lines.last().startsWith("Recording Stopped: ");
            },
            30000));
        QStringList made = r.recordings();
        for (const QString& old : before)
            made.removeAll(old);
        made.removeAll(QStringLiteral("zzzBmp[1].bmp"));
        ASSERT_FALSE(made.isEmpty());
        const QString file = r.recordingFolder() + u'/' + made.first();
        EXPECT_TRUE(made.first().endsWith(QLatin1String(c.extension)))
            << made.first().toStdString();
        const QString shown = r.statusLines().last();
        EXPECT_EQ(shown, QStringLiteral("Recording Stopped: %1 MB")
                             .arg(QString::number(QFileInfo(file).size() / 1048576.0, 'f', 2)));
        const ProbeResult p = probeFile(file);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        ASSERT_TRUE(p.video() && p.audio());
        EXPECT_TRUE(p.video()->codec.startsWith(QLatin1String(c.videoCodec)))
            << p.video()->codec.toStdString();
        EXPECT_EQ(p.audio()->codec, QLatin1String(c.audioCodec));
        EXPECT_NEAR(p.duration, recorded, 0.7);
        EXPECT_GT(meanVolumeDb(file), -40) << "the tone is in the recording";
        if (c.protocol == 8) {
            // The MP4 written beside it by the converter.
            const QString mp4 = file.left(file.size() - 4) + QStringLiteral(".mp4");
            ASSERT_TRUE(waitUntil(
                [&] { return r.statusLines().last().startsWith("Done converting: "); }, 60000));
            const ProbeResult converted = probeFile(mp4);
            ASSERT_TRUE(converted.ok) << converted.error.toStdString();
            EXPECT_NEAR(converted.duration, p.duration, 0.5);
            EXPECT_TRUE(r.statusLines().join('|').contains("Converting to MP4: "));
        }
        waitUntil([] { return false; }, 4100);
    }
}

// A time limit counts recorded time only: a pause in the middle moves the
// stop by the pause.
TEST(RecordingLimits, TimeLimitLeavesOutThePause) {
    RunningRecorder r;
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.set({{"Protocol: ", "0"}, {"Max File Time: ", "20"}, {"Hide: ", "1"}});
    QElapsedTimer wall;
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    wall.start();
    waitSeconds(8);
    r.pauseKey(); // the hot key started the recording: the pause key acts
    waitSeconds(5);
    r.pauseKey();
    ASSERT_TRUE(waitUntil([&] { return r.trace().contains("Limit reached"); }, 40000));
    EXPECT_NEAR(wall.elapsed() / 1000.0, 25, 1.5) << "the stop begins";
    ASSERT_TRUE(waitUntil(
        [&] { return r.statusLines().contains("Recording Stopped. File time exceeded"); }, 20000));
    const QString file = r.recordingFolder() + QStringLiteral("/PLQap.mpg");
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_NEAR(p.duration, 20, 1);
}

TEST(RecordingLimits, SizeLimitStopsAtOneMegabyte) {
    RunningRecorder r;
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.set({{"Protocol: ", "0"}, {"Max File Size: ", "1"}, {"Video Bitrate: ", "6000"}});
    r.recordKey();
    ASSERT_TRUE(waitUntil(
        [&] { return r.statusLines().contains("Recording Stopped. File size exceeded"); }, 40000));
    EXPECT_GE(QFileInfo(r.recordingFolder() + QStringLiteral("/PLQap.mpg")).size(), 1048576);
}

namespace {

// Holds Ctrl+F12 down as a person would: the server repeats the key until
// it is let go.
void holdRecordKey() {
    QProcess::execute(QStringLiteral("xdotool"),
                      {"keydown", "ctrl", "keydown", "F12", "keydown", "F12", "keydown", "F12",
                       "keydown", "F12", "keyup", "F12", "keyup", "ctrl"});
}

} // namespace

// Every press counts, however close to the one before: a second record
// request a moment after the first stops the recording. A held key's
// repeats are not presses.
TEST(RecordingRequests, EveryPressCountsButNotAHeldKeysRepeats) {
    RunningRecorder r({{"Hide: ", "1"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); },
                          10000));
    const int runs = r.trace().count("RUNNING");
    holdRecordKey();
    ASSERT_TRUE(waitUntil([&] { return r.trace().count("RUNNING") > runs; }, 20000));
    // A repeat taken as a press would stop it again at once.
    waitSeconds(1.5);
    const QStringList stops = r.statusLines().filter(QRegularExpression("^Recording Stopped: "));
    EXPECT_EQ(stops.size(), 1) << stops.join('|').toStdString();
}

// A record request that comes as soon as the panel's window is there, before
// the panel has started, is kept and carried out once it has.
TEST(RecordingRequests, ARequestWhileThePanelStartsIsKept) {
    RunningRecorder r({{"Protocol: ", "0"}}, {}, RunningRecorder::Wait::PanelWindow);
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
        << r.trace().right(2000).toStdString();
    const QByteArray trace = r.trace();
    EXPECT_LT(trace.indexOf("Panel started"), trace.indexOf("RUNNING"));
    r.recordKey();
    EXPECT_TRUE(waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); },
                          20000));
}

// A second press before the first was taken (both while the panel starts)
// withdraws the start: nothing records, nothing is "stopped", and the panel
// says so.
TEST(RecordingRequests, APressBeforeTheStartWasTakenWithdrawsIt) {
    RunningRecorder r({{"Protocol: ", "0"}}, {}, RunningRecorder::Wait::PanelWindow);
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.recordKey();
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.statusLines().contains("Recording canceled"); }, 20000))
        << r.trace().right(2000).toStdString();
    EXPECT_FALSE(r.trace().contains("RUNNING"));
    EXPECT_FALSE(r.statusLines().join('|').contains("Recording Stopped"));
    EXPECT_TRUE(r.recordings().isEmpty());
}

// A scheduled recording: the named rectangle for the given seconds, then it
// stops by itself.
TEST(RecordingRequests, CopyDataCommandRecordsForItsSeconds) {
    // The command saves the recorder's settings: the format is set beforehand.
    RunningRecorder r({{"Protocol: ", "7"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QString command = QStringLiteral("news pos: 200,120,840,480 url:  pro:  sec: %1").arg(8);
    platform::sendCopyData(kFrame, 707, platform::toUtf16Le(command, true));
    ASSERT_TRUE(
        waitUntil([&] { return QFileInfo::exists(r.recordingFolder() + "/news.mp4"); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); },
                          30000));
    const ProbeResult p = probeFile(r.recordingFolder() + QStringLiteral("/news.mp4"));
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_NEAR(p.duration, 8, 1.5);
    ASSERT_TRUE(p.video());
    EXPECT_EQ(p.video()->width, 640);
}

// A full disk ends the recording with a message that names the file, in
// every kind of container; what was written plays; the program goes on and
// records again elsewhere.
TEST(RecordingFailures, FullDiskStopsWithAMessageAndTheRecorderGoesOn) {
    RunningRecorder r;
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const struct {
        int protocol;
        const char* file;
    } cases[] = {{0, "PLQap.mpg"}, {4, "PLQap.avi"}, {7, "PLQap.mp4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        const QString small = r.world.root() + QStringLiteral("/small%1").arg(c.protocol);
        QDir().mkpath(small);
        ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                                    {"-t", "tmpfs", "-o", "size=1500k", "tmpfs", small}),
                  0)
            << "cannot mount a small file system";
        r.set({{"Protocol: ", QString::number(c.protocol)},
               {"Video Bitrate: ", "6000"},
               {"Recording Folder: ", small}});
        r.world.clearShownMessages();
        r.runsSeen = r.trace().count("RUNNING");
        r.recordKey();
        const bool told = waitUntil(
            [&] {
                return r.world.shownMessages().join('|').contains(
                    "The recording stopped because of an error");
            },
            40000);
        const QString file = small + u'/' + QLatin1String(c.file);
        const ProbeResult p = probeFile(file);
        const DecodeResult d = decodeFile(file);
        QProcess::execute(QStringLiteral("umount"), {"-l", small});
        ASSERT_TRUE(told) << r.world.shownMessages().join('|').toStdString();
        EXPECT_TRUE(r.world.shownMessages().join('|').contains(file));
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_TRUE(d.ok) << d.errors.toStdString();
        EXPECT_GT(d.videoSeconds, 1) << "what was written plays";
        ASSERT_TRUE(platform::findWindow(kPanel));
    }
    // The recorder still runs and records into a good folder.
    r.set({{"Protocol: ", "0"}, {"Recording Folder: ", r.recordingFolder()}});
    r.runsSeen = r.trace().count("RUNNING");
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    waitSeconds(2);
    r.recordKey();
    ASSERT_TRUE(
        waitUntil([&] { return r.statusLines().last().startsWith("Recording Stopped: "); }, 30000));
    EXPECT_TRUE(probeFile(r.recordingFolder() + QStringLiteral("/PLQap.mpg")).ok);
}

// A close request right after the start (the splash still shows) ends the
// program within a few seconds.
TEST(RecorderLife, CloseRequestDuringTheSplashEndsTheRecorder) {
    TempWorld world;
    ProgramRunner recorder(QStringLiteral("PelloraVideo"), {}, world);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(kFrame); }, 10000));
    waitUntil([] { return false; }, 300);
    platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.waitForExit(5000), 0);
}

namespace {

// Presses a key combination on the test desktop, as a person would.
void pressKeys(const char* keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(keys)});
}

} // namespace

// With the panel hiding during recordings the hot keys are the controls:
// Ctrl+F12 starts and stops, Ctrl+F11 pauses and resumes.
TEST(RecordingRequests, HotKeysOnTheDesktopRecordAndPause) {
    RunningRecorder r({{"Hide: ", "1"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    pressKeys("ctrl+F12");
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    waitSeconds(3);
    const auto ctrlF11 = [] { pressKeys("ctrl+F11"); };
    ASSERT_TRUE(pressAndWait(ctrlF11, [&] { return r.trace().contains("Recording paused"); }));
    waitSeconds(3);
    ASSERT_TRUE(pressAndWait(ctrlF11, [&] { return r.trace().contains("Recording resumed"); }));
    waitSeconds(3);
    ASSERT_TRUE(pressAndWait(
        [] { pressKeys("ctrl+F12"); },
        [&] { return r.statusLines().join('|').contains("Recording Stopped: "); }, 60000));
    const ProbeResult p = probeFile(r.recordingFolder() + QStringLiteral("/PLQap.mpg"));
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    // Two stretches of about three seconds; with the pause it would be nine.
    EXPECT_GT(p.duration, 5.5);
    EXPECT_LT(p.duration, 7.5) << "the pause is left out";
}

// With the universal audio driver the capture process records: the file is
// valid, and pause and resume reach it.
TEST(RecordingRequests, UniversalAudioDriverRecordsThroughTheCaptureProcess) {
    RunningRecorder r({{"Audio_Gopher: ", "1"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.recordKey();
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("ScreenCap")); }, 15000))
        << r.world.shownMessages().join('|').toStdString();
    const QString file = r.recordingFolder() + QStringLiteral("/PLQap.mpg");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }, 20000));
    waitSeconds(4.5);
    ASSERT_TRUE(pressAndWait([&] { r.pauseKey(); },
                             [&] { return r.trace().contains("Recording paused"); }));
    waitSeconds(4.5);
    ASSERT_TRUE(pressAndWait([&] { r.pauseKey(); },
                             [&] { return r.trace().contains("Recording resumed"); }));
    waitSeconds(4.5);
    r.recordKey();
    ASSERT_TRUE(
        waitUntil([] { return !platform::findWindow(QStringLiteral("ScreenCap")); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); },
                          30000));
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_TRUE(p.video() && p.audio());
    EXPECT_GT(p.duration, 8);
    EXPECT_LT(p.duration, 14) << "the pause is left out";
    EXPECT_GT(meanVolumeDb(file), -40);
}

namespace {

// The X11 id of the first visible window whose title holds `name`; 0 none.
QString windowNamed(const QString& name) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), name});
    search.waitForFinished(3000);
    const QStringList ids =
        QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? QString() : ids.first().trimmed();
}

bool minimised(const QString& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(3000);
    return xprop.readAllStandardOutput().contains("_NET_WM_STATE_HIDDEN");
}

int xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace

// Background mode: a picked window that is minimised is not recorded; once
// it is back the recording starts with the background-mode hint. The
// recorded window, minimised by the user, comes back; a New Tab in it is
// warned of once, and the recording goes on to its stop.
TEST(BackgroundMode, TheRecordedWindowComesBackAndANewTabIsWarnedOf) {
    RunningRecorder r({{"HideWindow: ", "1"}, {"ShowInfo: ", "0"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QString player = windowNamed(QStringLiteral("testsrc2"));
    ASSERT_FALSE(player.isEmpty());
    // Clicked as a user would, until the recorder's tracker picks it.
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({QStringLiteral("windowactivate"), player});
            return r.statusLines().join('|').contains(QLatin1String("testsrc2"));
        },
        15000))
        << r.statusLines().join('|').toStdString();
    const QString notPicked = QStringLiteral(
        "No window is selected. Click the window you want to record (outside video area).");
    ASSERT_EQ(xdotool({QStringLiteral("windowminimize"), player}), 0);
    ASSERT_TRUE(waitUntil([&] { return minimised(player); }, 5000));
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.world.shownMessages().contains(notPicked); }, 10000))
        << r.world.shownMessages().join('|').toStdString();
    EXPECT_FALSE(r.recordingRuns());
    xdotool({QStringLiteral("windowactivate"), player});
    ASSERT_TRUE(waitUntil([&] { return !minimised(player); }, 5000));
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return r.recordingRuns(); }))
        << r.world.shownMessages().join('|').toStdString();
    EXPECT_TRUE(
        waitUntil([] { return !windowNamed(QStringLiteral("Background mode")).isEmpty(); }, 5000))
        << "the background-mode hint";

    ASSERT_EQ(xdotool({QStringLiteral("windowminimize"), player}), 0);
    EXPECT_TRUE(waitUntil([&] { return r.trace().contains("Recorded window restored"); }, 10000))
        << r.trace().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !minimised(player); }, 5000));

    const QString tabTitle = QStringLiteral("testsrc2 - New Tab");
    ASSERT_EQ(xdotool({QStringLiteral("set_window"), QStringLiteral("--name"), tabTitle, player}),
              0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return r.world.shownMessages().join('|').contains(
                "Recording window is closed when opening a New Tab!");
        },
        10000));
    EXPECT_TRUE(r.statusLines().contains(tabTitle + QStringLiteral(" *") + player))
        << r.statusLines().join('|').toStdString();
    waitSeconds(2); // warned once only
    EXPECT_EQ(r.world.shownMessages().join('|').count("New Tab!"), 1);

    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); },
                          30000));
    const QStringList files = r.recordings();
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    const ProbeResult p = probeFile(r.recordingFolder() + '/' + files.first());
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_GT(p.duration, 3);
}

// A scheduled recording that opened an address in a browser: the browser's
// title is taken while recording, and its window is closed at the end.
TEST(ScheduledRecording, TheOpenedBrowserWindowClosesAtTheEnd) {
    RunningRecorder r({{"CloseBr: ", "1"}, {"Protocol: ", "7"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    // The "browser": a player window over the capture area, titled as a
    // browser's page, started with the address as its argument.
    const QString browser = r.world.root() + QStringLiteral("/browser");
    TempWorld::writeFile(browser, "#!/bin/sh\nexec ffplay -loglevel error -f lavfi -i "
                                  "testsrc2=size=640x360:rate=30 -noborder -left 200 -top 120 -an "
                                  "-window_title \"Clip - Mozilla Firefox\"\n");
    QFile::setPermissions(browser, QFile::permissions(browser) | QFileDevice::ExeOwner);
    const QString command =
        QStringLiteral("news pos: 200,120,840,480 url: http://127.0.0.1/clip pro: %1 sec: 18")
            .arg(browser);
    platform::sendCopyData(kFrame, 707, platform::toUtf16Le(command, true));
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(QStringLiteral("Mozilla Firefox")).isEmpty(); },
                          15000));
    ASSERT_TRUE(waitUntil(
        [&] { return r.statusLines().contains(QStringLiteral("Clip - Mozilla Firefox")); }, 25000))
        << r.statusLines().join('|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); },
                          30000));
    EXPECT_TRUE(
        waitUntil([&] { return windowNamed(QStringLiteral("Mozilla Firefox")).isEmpty(); }, 10000))
        << r.trace().toStdString();
    EXPECT_TRUE(r.trace().contains("Closing the browser window: Clip - Mozilla Firefox"));
    EXPECT_TRUE(QFileInfo::exists(r.recordingFolder() + QStringLiteral("/news.mp4")));
}
