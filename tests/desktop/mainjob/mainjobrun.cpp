#include "mainjobrun.h"

#include "tests/support/mediaprobe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace mainjobtest {
namespace {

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

} // namespace

ScriptRun runMainJob(const QStringList& arguments, const QString& out) {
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

void expectRecordedAsSaid(const ScriptRun& run, const QString& out, const Recorded& format) {
    const std::string shown = run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << shown;
    EXPECT_TRUE(run.output.contains(QStringLiteral("result:         OK"))) << shown;

    // The recording it names is the one in the private home, and holds what
    // it says.
    const QString recording = printed(run.output, QStringLiteral("recording"));
    ASSERT_TRUE(recording.startsWith(out + QStringLiteral("/home/Videos/PLQ Recordings/")))
        << shown;
    ASSERT_TRUE(recording.endsWith(QLatin1String(format.extension))) << shown;
    const testsupport::ProbeResult probe = testsupport::probeFile(recording);
    ASSERT_TRUE(probe.error.isEmpty()) << probe.error.toStdString();
    ASSERT_NE(probe.video(), nullptr);
    ASSERT_NE(probe.audio(), nullptr);
    EXPECT_EQ(probe.video()->codec, QLatin1String(format.videoCodec));
    EXPECT_EQ(probe.audio()->codec, QLatin1String(format.audioCodec));
    // Stop is pressed when the recorder's clock shows 5 s; it is taken on the
    // next one-second tick and the file is closed after that.
    EXPECT_GT(probe.duration, 4.0);
    EXPECT_LT(probe.duration, 11.0);
    const QString video = printed(run.output, QStringLiteral("video"));
    EXPECT_TRUE(video.startsWith(QStringLiteral("%1 %2x%3")
                                     .arg(QLatin1String(format.videoCodec))
                                     .arg(probe.video()->width)
                                     .arg(probe.video()->height)))
        << video.toStdString();
    EXPECT_TRUE(printed(run.output, QStringLiteral("audio"))
                    .startsWith(QLatin1String(format.audioCodec) + u' '))
        << shown;

    // The capture rectangle is the video window's (640 x 360) within 4
    // pixels; the frame is its size in whole blocks.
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
    EXPECT_EQ(probe.video()->width, capture.captured(1).toInt() / format.block * format.block);
    EXPECT_EQ(probe.video()->height, capture.captured(2).toInt() / format.block * format.block);
    EXPECT_GT(probe.video()->width, 640 - 4 - format.block);
    EXPECT_GT(probe.video()->height, 360 - 4 - format.block);

    // The still picture exists where it says.
    const QString still =
        printed(run.output, QStringLiteral("still picture")).section(QStringLiteral(" ("), 0, 0);
    EXPECT_GT(QFileInfo(still).size(), 1000) << shown;
}

} // namespace mainjobtest
