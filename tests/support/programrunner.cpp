#include "tests/support/programrunner.h"

#include "tests/support/tempworld.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

QString builtProgramFolder() { return QStringLiteral(PELLORA_PROGRAM_FOLDER); }

ProgramRunner::ProgramRunner(const QString& program, const QStringList& arguments,
                             const TempWorld& world)
    : process_(std::make_unique<QProcess>()) {
    process_->setProgram(program.contains(u'/') ? program : builtProgramFolder() + u'/' + program);
    process_->setArguments(arguments);
    process_->setEnvironment(world.environment());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start();
    process_->waitForStarted(10000);
}

ProgramRunner::~ProgramRunner() {
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
}

bool ProgramRunner::running() const { return process_->state() == QProcess::Running; }

int ProgramRunner::waitForExit(int milliseconds) {
    if (!process_->waitForFinished(milliseconds))
        return -1;
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

QString ProgramRunner::output() const {
    return QString::fromLocal8Bit(process_->readAll());
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace testsupport
