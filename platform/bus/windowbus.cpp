/*
 * Carries window-style messages between programs over the D-Bus session bus: owning a title means
 * owning a bus name derived from it, on a private connection that exports a WindowAdaptor
 * forwarding calls to a WindowHandler. Titles owned in this process are also kept in g_local.
 * sendMessage, postMessage and sendCopyData deliver to those titles directly on the adaptor's
 * thread and use the bus only for titles owned elsewhere. findWindow checks the same two places.
 */
#include "platform/bus/windowbus.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace platform {
namespace {

// Blocking sends wait up to 120 s for the handler's answer; the GUI event loop keeps running
// meanwhile, so other handlers may run during the wait.
constexpr int kSendTimeoutMs = 120000;

QDBusMessage windowCall(const QString& title, const QString& method) {
    QDBusMessage m = QDBusMessage::createMethodCall(busNameForTitle(title),
                                                    QString::fromLatin1(kWindowObjectPath),
                                                    QString::fromLatin1(kWindowInterface), method);
    // A title nobody owns then fails at once, instead of the bus trying to start a service for it.
    m.setAutoStartService(false);
    return m;
}

} // namespace

// Receives the bus calls for one owned title and hands them to the handler.
class WindowAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pelloravideo.Window")
public:
    WindowAdaptor(WindowHandler* handler, QString title)
        : handler_(handler), title_(std::move(title)) {}

    void setTitle(const QString& title) { title_ = title; }

public slots:
    // The slot names are the bus method names, published by ExportAllSlots; with no handler, each
    // call answers 0.
    qlonglong Message(const QString& name, qlonglong wParam, qlonglong lParam) {
        return handler_ ? handler_->windowMessage(messageFromWireName(name), wParam, lParam) : 0;
    }
    qlonglong CopyData(qlonglong wParam, const QByteArray& data) {
        return handler_ ? handler_->copyData(wParam, data) : 0;
    }
    QString Title() { return title_; }

private:
    WindowHandler* handler_;
    QString title_;
};

class OwnedTitle::Private {
public:
    QString title;
    QString busName;
    QString connectionName;
    WindowHandler* handler = nullptr;
    std::unique_ptr<WindowAdaptor> adaptor;
    bool owned = false;
};

namespace {

QMutex g_localMutex; // guards g_local
QHash<QString, OwnedTitle::Private*> g_local; // titles this process owns
QAtomicInteger<int> g_connectionCounter;

// Runs `call` on the adaptor's thread: directly when that is this thread,
// else queued (and waited for when `wait`). False when the title is not ours.
template <typename Call> bool deliverLocally(const QString& title, bool wait, Call call) {
    // Only the pointer is taken under the lock, and the call runs after the lock is released, so a
    // handler can itself call findWindow or send messages without locking the mutex twice.
    QPointer<WindowAdaptor> target;
    {
        QMutexLocker lock(&g_localMutex);
        auto it = g_local.constFind(title);
        if (it == g_local.constEnd())
            return false;
        target = (*it)->adaptor.get();
    }
    if (!target)
        return false;
    // A blocking queued call to the current thread would never return, so same-thread calls run
    // directly; the queued call checks the QPointer again in case the adaptor is gone by then.
    if (target->thread() == QThread::currentThread()) {
        call(target.data());
    } else {
        QMetaObject::invokeMethod(
            target.data(), [target, call]() mutable { if (target) call(target.data()); },
            wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
    }
    return true;
}

} // namespace

QString busNameForTitle(const QString& title) {
    const QByteArray utf8 = title.toUtf8();
    const QByteArray hex = utf8.toHex();
    // Each UTF-8 byte becomes two hex digits, so titles of up to 100 bytes map to a W name; e.g.
    // the 6-byte "Tuldra" becomes W plus 12 digits. Longer titles use the 40-digit SHA-1 under H,
    // which keeps the name within the bus's 255-character limit; the letter prefix keeps the last
    // element from starting with a digit.
    if (hex.size() <= 200)
        return QStringLiteral("org.pelloravideo.W") + QString::fromLatin1(hex);
    const QByteArray sha = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("org.pelloravideo.H") + QString::fromLatin1(sha);
}

OwnedTitle::OwnedTitle(const QString& title, WindowHandler* handler)
    : d(std::make_unique<Private>()) {
    d->handler = handler;
    d->adaptor = std::make_unique<WindowAdaptor>(handler, title);
    // Each title gets a separate connection, named from a process-wide counter, so each object can
    // register the same object path without clashing.
    d->connectionName =
        QStringLiteral("pellora-window-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, d->connectionName);
    if (connection.isConnected())
        connection.registerObject(QString::fromLatin1(kWindowObjectPath), d->adaptor.get(),
                                  QDBusConnection::ExportAllSlots);
    retitle(title);
}

OwnedTitle::~OwnedTitle() {
    {
        QMutexLocker lock(&g_localMutex);
        if (d->owned && g_local.value(d->title) == d.get())
            g_local.remove(d->title);
    }
    QDBusConnection connection(d->connectionName);
    if (d->owned)
        connection.unregisterService(d->busName);
    connection.unregisterObject(QString::fromLatin1(kWindowObjectPath));
    QDBusConnection::disconnectFromBus(d->connectionName);
}

bool OwnedTitle::ok() const { return d->owned; }

QString OwnedTitle::title() const { return d->title; }

bool OwnedTitle::retitle(const QString& title) {
    QDBusConnection connection(d->connectionName);
    // The old name is given up before the new one is claimed; the entry in g_local is removed only
    // when it points at this object.
    if (d->owned) {
        connection.unregisterService(d->busName);
        QMutexLocker lock(&g_localMutex);
        if (g_local.value(d->title) == d.get())
            g_local.remove(d->title);
        d->owned = false;
    }
    d->title = title;
    d->busName = busNameForTitle(title);
    d->adaptor->setTitle(title);
    if (!connection.isConnected())
        return false;
    d->owned = connection.registerService(d->busName);
    if (d->owned) {
        QMutexLocker lock(&g_localMutex);
        g_local.insert(title, d.get());
    }
    return d->owned;
}

bool findWindow(const QString& title) {
    {
        QMutexLocker lock(&g_localMutex);
        if (g_local.contains(title))
            return true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(busNameForTitle(title)).value();
}

qint64 sendMessage(const QString& title, MessageId message, qint64 wParam, qint64 lParam,
                   bool* delivered) {
    qint64 result = 0;
    // The handler's result is captured by reference, which holds because the local delivery waits
    // for it.
    if (deliverLocally(title, true, [&, message, wParam, lParam](WindowAdaptor* a) {
            result = a->Message(messageWireName(message), wParam, lParam);
        })) {
        if (delivered)
            *delivered = true;
        return result;
    }
    QDBusMessage m = windowCall(title, QStringLiteral("Message"));
    m << messageWireName(message) << qlonglong(wParam) << qlonglong(lParam);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::BlockWithGui, kSendTimeoutMs);
    // An error reply or a timeout counts as undelivered and returns 0.
    const bool ok = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    if (delivered)
        *delivered = ok;
    return ok ? reply.arguments().first().toLongLong() : 0;
}

bool postMessage(const QString& title, MessageId message, qint64 wParam, qint64 lParam) {
    const QString name = messageWireName(message);
    // Captures copies, because a queued local call can run after this function returns.
    if (deliverLocally(title, false, [name, wParam, lParam](WindowAdaptor* a) {
            a->Message(name, wParam, lParam);
        }))
        return true;
    // Checked first because a send without a reply cannot tell that nobody owns the title.
    if (!findWindow(title))
        return false;
    QDBusMessage m = windowCall(title, QStringLiteral("Message"));
    m << name << qlonglong(wParam) << qlonglong(lParam);
    // A method call sent without waiting goes out flagged no-reply.
    return QDBusConnection::sessionBus().send(m);
}

qint64 sendCopyData(const QString& title, qint64 wParam, const QByteArray& data, bool* delivered) {
    qint64 result = 0;
    if (deliverLocally(title, true,
                       [&, wParam, data](WindowAdaptor* a) { result = a->CopyData(wParam, data); })) {
        if (delivered)
            *delivered = true;
        return result;
    }
    QDBusMessage m = windowCall(title, QStringLiteral("CopyData"));
    m << qlonglong(wParam) << data;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::BlockWithGui, kSendTimeoutMs);
    const bool ok = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    if (delivered)
        *delivered = ok;
    return ok ? reply.arguments().first().toLongLong() : 0;
}

} // namespace platform

#include "windowbus.moc"
