/*
 * Runs one external authoring process at a time and tracks how it ended. start launches it with
 * merged output, no input and VIDEO_FORMAT added to the environment, and holds an owned window
 * title for the whole run. finished records failure and drops the title. A WM_CLOSE arriving
 * through the window handler asks the process to end, and kills it three seconds later if it has
 * not.
 */
#include "recorder/recordings/authoringtool.h"

#include "recorder/core/trace.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTimer>

namespace recorder {

AuthoringTool::AuthoringTool(QObject* parent) : QObject(parent) {}

AuthoringTool::~AuthoringTool() {
    // Kills rather than terminates, and waits up to three seconds for the process to end.
    if (running()) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

bool AuthoringTool::running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

bool AuthoringTool::start(const QString& program, const QStringList& arguments,
                          const QString& videoFormat, const QString& title) {
    if (running())
        return false;
    failed_ = false;
    output_.clear();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The disc's own tables need a TV standard, which the description leaves out.
    env.insert(QStringLiteral("VIDEO_FORMAT"), videoFormat);
    process_->setProcessEnvironment(env);
    connect(process_.get(), &QProcess::readyRead, this, [this] {
        output_ += QString::fromLocal8Bit(process_->readAll());
        // Only the last 4000 characters are kept, so a long run cannot grow the buffer without
        // bound.
        output_ = output_.right(4000);
    });
    connect(process_.get(), &QProcess::finished, this, &AuthoringTool::finished);
    title_ = std::make_unique<platform::OwnedTitle>(title, this);
    process_->start();
    // When it does not start within five seconds, the title and process are dropped and underWay
    // stays false.
    if (!process_->waitForStarted(5000)) {
        DebugTrace(QStringLiteral("Authoring tool not started: %1").arg(process_->errorString()));
        title_.reset();
        process_.reset();
        return false;
    }
    underWay_ = true;
    DebugTrace(QStringLiteral("Authoring tool started: %1 %2").arg(program, arguments.join(u' ')));
    return true;
}

void AuthoringTool::finished(int exitCode, QProcess::ExitStatus status) {
    // A crash or any non-zero exit code counts as failure.
    failed_ = status != QProcess::NormalExit || exitCode != 0;
    if (process_)
        output_ += QString::fromLocal8Bit(process_->readAll());
    DebugTrace(QStringLiteral("Authoring tool ended (%1): %2")
                   .arg(failed_ ? QStringLiteral("failed") : QStringLiteral("ok"),
                        output_.right(600).trimmed()));
    // The window goes away only after the result is known.
    underWay_ = false;
    title_.reset();
}

qint64 AuthoringTool::windowMessage(platform::MessageId message, qint64, qint64) {
    if (message == platform::WM_CLOSE && running()) {
        process_->terminate();
        QProcess* p = process_.get();
        QTimer::singleShot(3000, this, [this, p] {
            // The pointer check keeps a timer from an earlier run from killing a newer process
            // started in the meantime.
            if (process_.get() == p && running())
                process_->kill();
        });
    }
    return 0;
}

AuthoringTool& authoringTool() {
    static AuthoringTool* tool = [] {
        auto* t = new AuthoringTool(QCoreApplication::instance());
        return t;
    }();
    return *tool;
}

} // namespace recorder
