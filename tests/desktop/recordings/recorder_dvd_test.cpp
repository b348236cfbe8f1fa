// The running recorder makes a DVD recording and, with MakeDVD set, its DVD
// folder by itself: the stop opens the saved-recordings list, which authors
// the newest recording a second later.

#include "platform/bus/windowbus.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/runningrecorder.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>


using namespace testsupport;

namespace {

const QString kPanel = RunningRecorder::kPanel;

} // namespace

TEST(RecorderDvd, DvdRecordingMakesItsDvdFolderASecondAfterTheListOpens) {
    RunningRecorder r({{"Protocol: ", "2"},
                       {"DVD_Mode: ", "35"}, // DVD, NTSC, 16:9
                       {"MakeDVD: ", "1"},
                       {"Max File Time: ", "20"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    platform::sendMessage(kPanel, platform::registerWindowMessage("WM_RECORD_STOP_STR"), 0, 0);
    // The time limit stops the recording, and the stop opens the list.
    ASSERT_TRUE(
        waitUntil([&] { return r.trace().contains("Saved recordings: opened, DVD"); }, 90000))
        << r.world.shownMessages().join('|').toStdString();
    QElapsedTimer sinceOpened;
    sinceOpened.start();
    ASSERT_TRUE(waitUntil(
        [&] { return r.trace().contains("making the DVD folders of the newest recording"); },
        5000));
    EXPECT_NEAR(sinceOpened.elapsed(), 1000, 400);
    ASSERT_TRUE(waitUntil([&] { return r.trace().contains("Make DVD files: Done"); }, 90000))
        << r.trace().right(3000).toStdString();
    // A screen picture of the finished progress dialog, for whoever checks by eye.
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1920x1080",
                       "-i", qEnvironmentVariable("DISPLAY"), "-frames:v", "1",
                       QCoreApplication::applicationDirPath() + "/recorder-dvd-done.png"});

    const QString dvd = r.recordingFolder() + QStringLiteral("/DVDs/PLQap.dvd");
    const QStringList vobs =
        QDir(dvd + "/VIDEO_TS").entryList({QStringLiteral("VTS_01_*.VOB")}, QDir::Files);
    ASSERT_FALSE(vobs.isEmpty()) << QDir(dvd).entryList().join(',').toStdString();
    const ProbeResult p = probeFile(dvd + "/VIDEO_TS/" + vobs.first());
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_NE(p.video(), nullptr);
    EXPECT_EQ(p.video()->codec, "mpeg2video");
    EXPECT_EQ(p.video()->width, 720);
    EXPECT_EQ(p.video()->height, 480);
    EXPECT_NEAR(p.duration, 20, 2);
    // The finished dialog opens the DVD folder by itself with MakeDVD set; a
    // desktop without a file manager says it cannot.
    for (const QString& shown : r.world.shownMessages())
        EXPECT_TRUE(shown.startsWith("Cannot find or open folder")) << shown.toStdString();
}
