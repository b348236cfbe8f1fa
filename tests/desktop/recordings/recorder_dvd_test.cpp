// The running recorder makes a DVD recording and, with MakeDVD set, its DVD
// folder by itself: the stop opens the saved-recordings list, which authors
// the newest recording a second later.

#include "platform/bus/windowbus.h"
#include "platform/core/codepage.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <memory>

using namespace testsupport;

namespace {

const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");

class DvdRecorder {
public:
    DvdRecorder() {
        QDir().mkpath(world.dataFolder());
        TempWorld::writeFile(settingsPath(),
                             TempWorld::readFile(builtProgramFolder() + "/Settings.ini"));
        QDir().mkpath(recordingFolder());
        set({{"Recording Folder: ", recordingFolder()},
             {"Protocol: ", "2"},
             {"DVD_Mode: ", "35"}, // DVD, NTSC, 16:9
             {"MakeDVD: ", "1"},
             {"Max File Time: ", "20"},
             {"xTop: ", "200"},
             {"yTop: ", "120"},
             {"xBottom: ", "840"},
             {"yBottom: ", "480"},
             {"Screen: ", "1"},
             {"Video Preview: ", "0"},
             {"ShowStart: ", "0"},
             {"BasicTheme: ", "0"},
             {"AutoMark: ", "0"},
             {"Spekto: ", "1"},
             {"Audio Source: ", "VarAru5"},
             {"Audio Output: ", "Out"}});
        video = std::make_unique<PlayingVideo>(200, 120, 640, 360);
        recorder =
            std::make_unique<ProgramRunner>(QStringLiteral("PelloraVideo"), QStringList{}, world);
        ready = waitUntil([] { return platform::findWindow(kPanel); }, 25000) &&
                waitUntil([this] { return trace().contains("Panel started"); }, 10000);
    }
    ~DvdRecorder() {
        platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
        recorder->waitForExit(15000);
    }
    QString settingsPath() const { return world.dataFolder() + QStringLiteral("/Settings.ini"); }
    QString recordingFolder() const { return world.root() + QStringLiteral("/recordings"); }
    QByteArray trace() const { return TempWorld::readFile(world.root() + "/trace.log"); }
    void set(std::initializer_list<std::pair<const char*, QString>> values) {
        QList<QByteArray> lines = TempWorld::readFile(settingsPath()).split('\n');
        for (const auto& [key, value] : values)
            for (QByteArray& line : lines)
                if (line.startsWith(key))
                    line = QByteArray(key) + platform::toAnsi(value) + '\r';
        TempWorld::writeFile(settingsPath(), lines.join('\n'));
    }

    TempWorld world;
    std::unique_ptr<PlayingVideo> video;
    std::unique_ptr<ProgramRunner> recorder;
    bool ready = false;
};

} // namespace

TEST(RecorderDvd, DvdRecordingMakesItsDvdFolderASecondAfterTheListOpens) {
    DvdRecorder r;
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
