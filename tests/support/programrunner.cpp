/*
 * Starts child processes for tests and waits with bounded times. ProgramRunner launches a shipped
 * program in the test world's environment and ends it with terminate, then kill; waitUntil polls a
 * condition while handling Qt events; PlayingVideo runs ffplay on a moving test picture and waits,
 * through xdotool, for its window to show.
 */
#include "tests/support/programrunner.h"

#include "tests/support/tempworld.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace testsupport {

QString builtProgramFolder() {
    // Set at build time by the PELLORA_PROGRAM_FOLDER definition.
    return QStringLiteral(PELLORA_PROGRAM_FOLDER);
}

bool isElfProgram(const QFileInfo& info) {
    if (!info.isFile() || info.isSymLink() || !info.isExecutable())
        return false;
    QFile f(info.filePath());
    // The literal is split in two because a single "\x7fELF" would let the hex escape swallow the
    // E and F.
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x7f"
                                                                  "ELF");
}

ProgramRunner::ProgramRunner(const QString& program, const QStringList& arguments,
                             const TempWorld& world)
    : process_(std::make_unique<QProcess>()) {
    // A name without a slash is taken from the build's program folder; anything with a slash is
    // used as given.
    process_->setProgram(program.contains(u'/') ? program : builtProgramFolder() + u'/' + program);
    process_->setArguments(arguments);
    process_->setEnvironment(world.environment());
    // With merged channels, output() returns standard output and error interleaved.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start();
    process_->waitForStarted(10000);
}

ProgramRunner::~ProgramRunner() {
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        // Three seconds for a clean exit after terminate, then a kill.
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
}

bool ProgramRunner::running() const {
    return process_->state() == QProcess::Running;
}

int ProgramRunner::waitForExit(int milliseconds) {
    if (!process_->waitForFinished(milliseconds))
        return -1;
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

QString ProgramRunner::output() const {
    // readAll consumes the buffer, so each call returns only what arrived since the last one.
    return QString::fromLocal8Bit(process_->readAll());
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds returns true even
    // with zero milliseconds.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Events are handled only when an application object exists; the 20 ms sleep paces polling
        // either way.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace testsupport

namespace testsupport {

PlayingVideo::PlayingVideo(int left, int top, int width, int height, int framesPerSecond) {
    process_.setProgram(QStringLiteral("ffplay"));
    process_.setArguments(
        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(width).arg(height).arg(framesPerSecond),
         QStringLiteral("-noborder"), QStringLiteral("-left"), QString::number(left),
         QStringLiteral("-top"), QString::number(top), QStringLiteral("-an")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    process_.waitForStarted(5000);
    // The player's window is on screen (mapped where asked) before the test goes on.
    waitUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("testsrc2")});
            search.waitForFinished(3000);
            // xdotool exits with 0 and prints window ids once a visible window whose name matches
            // testsrc2 exists.
            return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
        },
        10000);
}

PlayingVideo::~PlayingVideo() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

} // namespace testsupport
