// The steps around a recording's start and end, seen from outside the
// running recorder: the theme switch, the question when the panel is over the
// recorded area, the preview while paused, the capture process waiting for
// sound, and the pause-and-merge file at the close.

#include "platform/bus/windowbus.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>

using namespace testsupport;

namespace {

QStringList run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The visible windows of a process whose size is `size`.
int visibleWindowsSized(qint64 pid, QSize size) {
    int found = 0;
    for (const QString& id : run(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(pid), QString()})) {
        const QStringList shape =
            run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id.trimmed()});
        if (shape.join('|').contains(
                QStringLiteral("Geometry: %1x%2").arg(size.width()).arg(size.height())))
            ++found;
    }
    return found;
}

bool windowTitled(const QString& title) {
    return !run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                .isEmpty();
}

bool stopped(const RunningRecorder& r) {
    return r.statusLines().join('|').contains(QStringLiteral("Recording Stopped: "));
}

// Mutes the desktop's speakers for as long as it lives.
struct MutedSpeakers {
    MutedSpeakers() { mute(true); }
    ~MutedSpeakers() { mute(false); }
    static void mute(bool on) {
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"),
                           on ? QStringLiteral("1") : QStringLiteral("0")});
    }
};

} // namespace

// With the basic theme chosen, the theme switcher runs from the start of
// the recording.
TEST(RecordingStart, TheBasicThemeIsSwitchedOnAtTheStart) {
    RunningRecorder r({{"BasicTheme: ", "1"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    // A switcher that an earlier recorder on this desktop started stays for
    // as long as a window has the recorder's title, and this one has it too:
    // it is ended first.
    QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-x"), QStringLiteral("tembas")});
    ASSERT_TRUE(waitUntil([] { return !platform::findWindow(QStringLiteral("Sembal")); }, 10000));
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
        << r.world.shownMessages().join('|').toStdString();
    EXPECT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Sembal")); }, 5000));
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return stopped(r); }));
}

// The panel stays over the recorded columns: the user is asked first.
// "Setup" opens the hide-mode choice instead of recording; "Start
// Recording" records.
TEST(RecordingStart, ThePanelOverTheAreaAsksFirst) {
    // The panel sits near the desktop's bottom right, left edge at 1557.
    // The recorder answers the question "Setup", then "Start Recording".
    RunningRecorder r({{"ShowMsg: ", "1"},
                       {"Hide: ", "0"},
                       {"Protocol: ", "0"},
                       {"xTop: ", "1400"},
                       {"yTop: ", "600"},
                       {"xBottom: ", "1880"},
                       {"yBottom: ", "900"}},
                      {QStringLiteral("no"), QStringLiteral("yes")});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QString question = QStringLiteral("The control panel is over the area");

    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return windowTitled(QStringLiteral("Hide Mode")); }, 15000))
        << r.world.shownMessages().join('|').toStdString() << r.trace().right(3000).toStdString();
    EXPECT_TRUE(r.world.shownMessages().value(0).startsWith(question))
        << r.world.shownMessages().join('|').toStdString();
    EXPECT_FALSE(r.recordingRuns());
    EXPECT_TRUE(r.recordings().isEmpty());

    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return r.recordingRuns(); }))
        << r.world.shownMessages().join('|').toStdString();
    EXPECT_EQ(r.world.shownMessages().count(), 2);
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return stopped(r); }, 40000));
    EXPECT_EQ(r.recordings(), QStringList{QStringLiteral("PLQap.mpg")});
}

// While the panel hides for a recording, a pause brings back the panel and
// the preview; the resume hides both again.
TEST(RecordingPause, ThePreviewShowsWhilePaused) {
    RunningRecorder r({{"Video Preview: ", "1"}, {"Hide: ", "1"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const qint64 pid = r.recorder->process().processId();
    const QSize preview(107, 52);
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    EXPECT_EQ(visibleWindowsSized(pid, preview), 0) << "hidden with the panel";
    ASSERT_TRUE(pressAndWait([&] { r.pauseKey(); },
                             [&] { return r.trace().contains("Recording paused"); }));
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsSized(pid, preview) > 0; }, 5000))
        << run(QStringLiteral("sh"),
               {QStringLiteral("-c"),
                QStringLiteral("for w in $(xdotool search --onlyvisible --pid "
                               "%1 ''); do xdotool getwindowgeometry $w; done")
                    .arg(pid)})
               .join('|')
               .toStdString();
    ASSERT_TRUE(pressAndWait([&] { r.pauseKey(); },
                             [&] { return r.trace().contains("Recording resumed"); }));
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsSized(pid, preview) == 0; }, 5000));
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return stopped(r); }, 40000));
}

// The capture process of the universal audio driver writes once it hears
// sound; until then the status window says it waits.
TEST(RecordingStart, TheCaptureProcessWaitsForSound) {
    RunningRecorder r({{"Audio_Gopher: ", "1"}, {"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QString file = r.recordingFolder() + QStringLiteral("/PLQap.mpg");
    {
        MutedSpeakers muted;
        r.recordKey();
        ASSERT_TRUE(waitUntil(
            [&] { return r.trace().contains("Status window: Waiting for audio stream..."); },
            20000))
            << r.trace().right(3000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }, 20000));
    waitSeconds(3);
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return stopped(r); }, 40000));
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_GT(p.duration, 2);
}

// At the close of a Windows Media recording a pause-and-merge file written
// during it takes the recording's place; one left from before (or anyone
// else's) never does, and nothing is deleted.
TEST(RecordingClose, OnlyThisRecordingsMergeReplacesIt) {
    RunningRecorder r({{"Protocol: ", "1"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QString merged = r.recordingFolder() + QStringLiteral("/TRV_Paused.wmv");
    const QString recording = r.recordingFolder() + QStringLiteral("/PLQap.wmv");

    // An old file of that name, from before this recording.
    TempWorld::writeFile(merged, "not a recording");
    {
        QFile old(merged);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                    QFileDevice::FileModificationTime));
    }
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    waitSeconds(3);
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return stopped(r); }, 40000));
    const ProbeResult first = probeFile(recording);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_NE(first.video(), nullptr);
    EXPECT_EQ(TempWorld::readFile(merged), QByteArray("not a recording"));

    // A merge written while the next recording runs replaces it.
    QFile::remove(merged);
    r.runsSeen = r.trace().count("RUNNING");
    const QString second = r.recordingFolder() + QStringLiteral("/PLQap[2].wmv");
    ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return r.recordingRuns(); }));
    ASSERT_TRUE(TempWorld::writeFile(merged, TempWorld::readFile(recording)));
    waitSeconds(2);
    const qsizetype stopsBefore = r.statusLines().join('|').count("Recording Stopped: ");
    ASSERT_TRUE(pressAndWait(
        [&] { r.recordKey(); },
        [&] { return r.statusLines().join('|').count("Recording Stopped: ") > stopsBefore; },
        40000));
    EXPECT_FALSE(QFileInfo::exists(merged));
    EXPECT_EQ(TempWorld::readFile(second), TempWorld::readFile(recording));
}
