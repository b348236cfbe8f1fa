#pragma once
// A small web server on the loopback interface for the browser tests: fixed
// pages by path, each answered once per request, and a log of the paths asked
// for. It serves from the test's event loop.

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

namespace browsertest {

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    LoopbackServer();

    bool listening() const { return server_.isListening(); }
    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path) const;
    void setPage(const QString& path, const QByteArray& html);
    // A page titled `title` with the body `body`, filled with `colour`.
    static QByteArray page(const QString& title, const QString& colour, const QString& body = {});
    // Paths asked for so far, in order.
    QStringList requests() const { return requests_; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, QByteArray> pages_;
    QStringList requests_;
};

} // namespace browsertest
