#include "outside/common/standin.h"

#include <QCoreApplication>
#include <QFile>

namespace outside {

StandIn::StandIn(const QString& title)
    : title_(std::make_unique<platform::OwnedTitle>(title, this)) {
    peerCheck_.setInterval(500);
    // Runs every 500 ms once endWithPeer starts it; it quits only after the peer was seen at least
    // once and is then missing.
    connect(&peerCheck_, &QTimer::timeout, this, [this] {
        const bool present = platform::findWindow(peer_);
        if (present)
            peerSeen_ = true;
        else if (peerSeen_)
            QCoreApplication::exit(0);
    });
}

void StandIn::endWithPeer(const QString& peer) {
    peer_ = peer;
    peerSeen_ = platform::findWindow(peer);
    peerCheck_.start();
    // A peer that never shows up is as good as gone.
    QTimer::singleShot(30000, this, [this] {
        if (!peerSeen_)
            QCoreApplication::exit(0);
    });
}

void StandIn::endAfter(int seconds) {
    QTimer::singleShot(seconds * 1000, qApp, [] { QCoreApplication::exit(0); });
}

qint64 StandIn::windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) {
    if (message == platform::WM_CLOSE) {
        QCoreApplication::exit(0);
        return 0;
    }
    return onMessage ? onMessage(message, wParam, lParam) : 0;
}

void traceLine(const QString& line) {
    const QString path = qEnvironmentVariable("PELLORA_TRACE_LOG");
    if (path.isEmpty())
        return;
    // The file is opened for each line and appended unbuffered; if it cannot be opened, the line
    // is dropped.
    QFile f(path);
    if (f.open(QIODevice::Append | QIODevice::Unbuffered))
        f.write(
            (QCoreApplication::applicationName() + QStringLiteral(": ") + line + u'\n').toUtf8());
}

} // namespace outside
