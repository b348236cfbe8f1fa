// The main job's script on this build: a short MP4 recording of its playing
// test video through the panel; what it prints is checked against the files.

#include "tests/support/mediaprobe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace {

struct ScriptRun {
    int exitCode = -1;
    QString output;
};

// Ends every process that runs with HOME set to `home`: what a script that
// was cut off left behind (a recorder would hold the desktop's single
// instance for the tests after this one).
void endProcessesOf(const QString& home) {
    const QByteArray wanted = "HOME=" + home.toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(wanted))
            kill(pid, SIGKILL);
    }
}

// OUT: the --out folder of a run that records (its private home is in it).
ScriptRun runMainJob(const QStringList& arguments, const QString& out = {}) {
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELLORA_BUILD_DIR"), QStringLiteral(PELLORA_BINARY_DIR));
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(PELLORA_SOURCE_DIR "/scripts/mainjob"), arguments);
    ScriptRun run;
    if (!script.waitForFinished(150000)) {
        script.terminate(); // its own clean-up ends what it started
        if (!script.waitForFinished(10000))
            script.kill();
        script.waitForFinished(5000);
        if (!out.isEmpty())
            endProcessesOf(out + QStringLiteral("/home"));
    }
    if (script.exitStatus() == QProcess::NormalExit)
        run.exitCode = script.exitCode();
    run.output = QString::fromLocal8Bit(script.readAll());
    return run;
}

// The text after "KEY:" on the line that starts with it.
QString printed(const QString& output, const QString& key) {
    const QRegularExpression line(
        QStringLiteral("^\\s*%1:\\s+(.*)$").arg(QRegularExpression::escape(key)),
        QRegularExpression::MultilineOption);
    return line.match(output).captured(1).trimmed();
}

TEST(MainJob, RecordsThePlayingVideoAndSaysWhatItRecorded) {
    QTemporaryDir out;
    const ScriptRun run = runMainJob({QStringLiteral("--seconds"), QStringLiteral("5"),
                                      QStringLiteral("--out"), out.path(), QStringLiteral("mp4")},
                                     out.path());
    const std::string shown = run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << shown;
    EXPECT_TRUE(run.output.contains(QStringLiteral("result:         OK"))) << shown;

    // The recording it names is the one in the private home, and holds what
    // it says.
    const QString recording = printed(run.output, QStringLiteral("recording"));
    ASSERT_TRUE(recording.startsWith(out.path() + QStringLiteral("/home/Videos/PLQ Recordings/")))
        << shown;
    ASSERT_TRUE(recording.endsWith(QStringLiteral(".mp4"))) << shown;
    const testsupport::ProbeResult probe = testsupport::probeFile(recording);
    ASSERT_TRUE(probe.error.isEmpty()) << probe.error.toStdString();
    ASSERT_NE(probe.video(), nullptr);
    ASSERT_NE(probe.audio(), nullptr);
    // Stop is pressed when the recorder's clock shows 5 s; it is taken on the
    // next one-second tick and the file is closed after that.
    EXPECT_GT(probe.duration, 4.0);
    EXPECT_LT(probe.duration, 11.0);
    const QString video = printed(run.output, QStringLiteral("video"));
    EXPECT_TRUE(video.startsWith(
        QStringLiteral("h264 %1x%2").arg(probe.video()->width).arg(probe.video()->height)))
        << video.toStdString();
    EXPECT_TRUE(printed(run.output, QStringLiteral("audio")).startsWith(QStringLiteral("aac ")))
        << shown;

    // The capture rectangle is the video window's (640 x 360) within 4
    // pixels; the MP4 frame is its size in whole blocks of 16.
    const QRegularExpressionMatch capture =
        QRegularExpression(
            QStringLiteral("capture -?\\d+,-?\\d+ - -?\\d+,-?\\d+ \\((\\d+)x(\\d+)\\)"))
            .match(run.output);
    ASSERT_TRUE(capture.hasMatch()) << shown;
    const QRegularExpressionMatch difference =
        QRegularExpression(QStringLiteral("left (-?\\d+), top (-?\\d+), right (-?\\d+), "
                                          "bottom (-?\\d+) pixels"))
            .match(run.output);
    ASSERT_TRUE(difference.hasMatch()) << shown;
    for (int i = 1; i <= 4; ++i)
        EXPECT_LE(std::abs(difference.captured(i).toInt()), 4) << shown;
    EXPECT_EQ(probe.video()->width, capture.captured(1).toInt() / 16 * 16);
    EXPECT_EQ(probe.video()->height, capture.captured(2).toInt() / 16 * 16);
    EXPECT_GT(probe.video()->width, 640 - 4 - 16);
    EXPECT_GT(probe.video()->height, 360 - 4 - 16);

    // The still picture exists where it says.
    const QString still =
        printed(run.output, QStringLiteral("still picture")).section(QStringLiteral(" ("), 0, 0);
    EXPECT_GT(QFileInfo(still).size(), 1000) << shown;
}

TEST(MainJob, BadCommandLinesAreRefusedBeforeAnythingStarts) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("flv")},
          QStringList{QStringLiteral("--seconds"), QStringLiteral("2")},
          QStringList{QStringLiteral("--seconds"), QStringLiteral("ten")},
          QStringList{QStringLiteral("--bogus")}}) {
        const ScriptRun run = runMainJob(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString() << "\n"
                                   << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("run folder"))) << run.output.toStdString();
    }
    const ScriptRun help = runMainJob({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* format : {"mp4", "wmv", "mpeg2", "dvd", "avi"})
        EXPECT_TRUE(help.output.contains(QLatin1String(format))) << format;
}

} // namespace
