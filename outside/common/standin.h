#pragma once
// What every outside stand-in does: own its window title, end on WM_CLOSE,
// and optionally end when the program it serves is gone.

#include "platform/bus/windowbus.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace outside {

class StandIn : public QObject, public platform::WindowHandler {
    Q_OBJECT
public:
    explicit StandIn(const QString& title);

    bool ok() const { return title_->ok(); }
    // Ends the program (exit code 0) once `peer` has been seen and is gone,
    // or when it has not shown up within 30 s.
    void endWithPeer(const QString& peer);
    // Ends the program after `seconds` whatever happens.
    void endAfter(int seconds);
    // Registered messages other than WM_CLOSE go here.
    std::function<qint64(platform::MessageId, qint64, qint64)> onMessage;

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

private:
    std::unique_ptr<platform::OwnedTitle> title_;
    QTimer peerCheck_;
    QString peer_;
    bool peerSeen_ = false;
};

// Appends one line to the file named by PELLORA_TRACE_LOG, if any, prefixed
// with the program's name: what the stand-in did, for whoever watches.
void traceLine(const QString& line);

} // namespace outside
