#pragma once
// The authoring tool while it runs: a hidden child process whose window
// title the recorder owns for it, so the tool is found by its title and a
// WM_CLOSE to that title ends it, as with a console window. UI thread.

#include "platform/bus/windowbus.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace recorder {

class AuthoringTool : public QObject, public platform::WindowHandler {
    Q_OBJECT
public:
    explicit AuthoringTool(QObject* parent = nullptr);
    ~AuthoringTool() override;

    // Starts `program` with `arguments` and the TV standard it writes the
    // disc's tables in; owns `title` while it runs. False when it is running
    // already or cannot be started.
    bool start(const QString& program, const QStringList& arguments, const QString& videoFormat,
               const QString& title);
    bool running() const;
    // Set when the last run ended with an error; and whether a run is under
    // way (both readable from any thread).
    bool failed() const { return failed_; }
    bool underWay() const { return underWay_; }
    // The tool's last output lines, for the trace.
    QString output() const { return output_; }

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

private:
    void finished(int exitCode, QProcess::ExitStatus status);

    std::unique_ptr<QProcess> process_;
    std::unique_ptr<platform::OwnedTitle> title_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> underWay_{false};
    QString output_;
};

// The one authoring tool of the recorder.
AuthoringTool& authoringTool();

} // namespace recorder
