#include "loopbackserver.h"

#include <QTcpSocket>

namespace browsertest {

LoopbackServer::LoopbackServer() {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // Takes every pending connection on each signal; each socket deletes itself once the peer
        // disconnects.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void LoopbackServer::setPage(const QString& path, const QByteArray& html) {
    pages_.insert(path, html);
}

QByteArray LoopbackServer::page(const QString& title, const QString& colour, const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body style=\"margin:0;background:%2;height:100vh\">%3</body>"
                          "</html>")
        .arg(title, colour, body)
        .toUtf8();
}

void LoopbackServer::answer(QTcpSocket* socket) {
    // readyRead can deliver a request in pieces, so the bytes gathered so far are kept on the
    // socket between calls.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return; // the head is not complete yet
    // For example, "GET /first.html?x=1 HTTP/1.1" splits into three words, and the second, cut at
    // '?', gives /first.html. A first line with no space gives an empty path, which is still
    // logged and gets a 404.
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    const QString path =
        first.size() > 1 ? QString::fromUtf8(first[1]).section(u'?', 0, 0) : QString();
    requests_.append(path);
    const auto found = pages_.constFind(path);
    const QByteArray body = found != pages_.constEnd() ? *found : QByteArray("not here");
    QByteArray response =
        found != pages_.constEnd() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    // no-store together with closing after each answer makes every load a fresh request that shows
    // up in requests().
    response += "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                "Connection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(response);
    socket->disconnectFromHost();
}

} // namespace browsertest
