// A recorder killed in the middle of a recording leaves a file that plays up
// to its last seconds.

#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QCoreApplication>

#include <signal.h>
#include <sys/types.h>

using namespace testsupport;

namespace {

struct KilledCase {
    int protocol;
    const char* extension;
    const char* setting; // VideoCodec for format 6
    bool lengthInHeader; // false: the header's length is written only at the end
};

void PrintTo(const KilledCase& c, std::ostream* os) {
    *os << "format " << c.protocol;
}

// Ends the programs the killed recorder had started: they live on in its
// world (their environment names the world's folder).
void endOrphansOf(const TempWorld& world) {
    const QByteArray marker = "PELLORA_TRACE_LOG=" + (world.root() + "/trace.log").toUtf8();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number || id == QCoreApplication::applicationPid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            ::kill(pid_t(id), SIGKILL);
    }
}

// Reads one frame a few seconds in, as a player does when seeking.
bool seeksTo(const QString& file, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                  QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), file,
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                  QStringLiteral("null"), QStringLiteral("-")});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

class KilledRecorder : public ::testing::TestWithParam<KilledCase> {};

} // namespace

// About eight seconds recorded, then SIGKILL: the file opens, decodes to its
// end without a fatal error, seeks, and holds all but the last two seconds.
TEST_P(KilledRecorder, LeavesAFileThatPlaysToItsLastSeconds) {
    const KilledCase c = GetParam();
    RunningRecorder r(
        {{"Protocol: ", QString::number(c.protocol)}, {"Video Codec: ", QLatin1String(c.setting)}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
        << r.world.shownMessages().join('|').toStdString();
    QElapsedTimer running;
    running.start();
    waitSeconds(8);
    r.recorder->process().kill();
    const double recorded = running.elapsed() / 1000.0;
    ASSERT_TRUE(r.recorder->process().waitForFinished(5000));
    endOrphansOf(r.world);

    const QStringList files = r.recordings();
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    EXPECT_TRUE(files.first().endsWith(QLatin1String(c.extension))) << files.first().toStdString();
    const QString file = r.recordingFolder() + u'/' + files.first();

    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_TRUE(p.video() && p.audio());
    if (c.lengthInHeader) {
        EXPECT_GE(p.duration, recorded - 2) << "recorded " << recorded << " s";
    }
    const DecodeResult d = decodeFile(file);
    EXPECT_TRUE(d.ok) << d.errors.toStdString();
    EXPECT_GE(d.videoSeconds, recorded - 2) << "recorded " << recorded << " s";
    EXPECT_TRUE(seeksTo(file, recorded / 2));
    RecordProperty("playable_seconds", QString::number(d.videoSeconds, 'f', 2).toStdString());
    RecordProperty("recorded_seconds", QString::number(recorded, 'f', 2).toStdString());
}

// Formats whose file needs nothing from its end: the program streams, the
// fragmented MP4; AVI and Windows Media keep their frames but learn their
// length only at the end.
INSTANTIATE_TEST_SUITE_P(
    Formats, KilledRecorder,
    ::testing::Values(KilledCase{0, ".mpg", "", true}, KilledCase{1, ".wmv", "", false},
                      KilledCase{2, ".dvd.mpg", "", true}, KilledCase{4, ".avi", "", false},
                      KilledCase{5, ".avi", "", false},
                      KilledCase{6, ".avi", "Motion JPEG Video Codec", false},
                      KilledCase{7, ".mp4", "", true}, KilledCase{8, ".mpg", "", true}),
    [](const ::testing::TestParamInfo<KilledCase>& param) {
        return "Format" + std::to_string(param.param.protocol);
    });
