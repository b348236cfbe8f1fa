/*
 * Detects a compositing manager by asking the X server who owns the composition selection and, on
 * request, switches it off through a session-bus call. probe opens a fresh X connection on each
 * call, so compositionEnabled and the suspension's constructor see the state at that moment.
 * CompositionSuspension tries the entries of kMethods in order, keeps the first whose off
 * succeeds, and later calls that entry's on once, from resume or the destructor.
 */
#include "platform/desktop/compositor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "platform/desktop/xcbhandles.h"

#include <cstdlib>

namespace platform {
namespace {

using xcb::Connection;
using xcb::Owned;

using xcb::atom;

// The owner of the composition selection of the default screen, XCB_NONE
// when there is none (or no display).
xcb_window_t compositorWindow(xcb_connection_t* c, int screen) {
    // The selection name carries the screen number, e.g. _NET_WM_CM_S0 for screen 0; without its
    // atom there is no owner to ask.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    if (selection == XCB_ATOM_NONE)
        return XCB_NONE;
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : XCB_NONE;
}

QString windowName(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    // _NET_WM_NAME is tried before WM_NAME, and the first non-empty one wins; at most 256
    // four-byte units (1024 bytes) are read, and the bytes are taken as UTF-8 whichever property
    // answered.
    for (xcb_atom_t property : {netName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
    }
    return {};
}

struct Probe {
    bool on = false;
    QString name; // the compositing manager's window name, when it has one
};

Probe probe() {
    Probe p;
    int screen = 0;
    // Its own connection to the default display, closed when c goes; no display or a failed
    // connection leaves the probe off.
    Connection c(xcb_connect(nullptr, &screen));
    if (!c || xcb_connection_has_error(c.get()))
        return p;
    const xcb_window_t owner = compositorWindow(c.get(), screen);
    p.on = owner != XCB_NONE;
    if (p.on)
        p.name = windowName(c.get(), owner);
    return p;
}

bool serviceRunning(const QString& service) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(service).value();
}

QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(arguments);
    // The call does not start a service that is not running, and it blocks for at most five
    // seconds.
    m.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
}

bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Compositors that can be switched off from outside, each with the way
// back. The first one running wins.
struct Method {
    const char* label;
    bool (*off)();
    void (*on)();
};

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kXfconf = QStringLiteral("org.xfce.Xfconf");

QDBusMessage kwin(const char* method) {
    return call(kKWin, QStringLiteral("/Compositor"), QStringLiteral("org.kde.kwin.Compositing"),
                QString::fromLatin1(method));
}

QDBusMessage xfconf(const char* method, const QVariantList& extra = {}) {
    QVariantList arguments{QStringLiteral("xfwm4"), QStringLiteral("/general/use_compositing")};
    arguments += extra;
    return call(kXfconf, QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"),
                QString::fromLatin1(method), arguments);
}

// The first entry suspends through the compositor's own session-bus interface. The second turns
// xfwm4's use_compositing setting off only when it reads as on, so its on() only ever restores a
// setting this object changed.
const Method kMethods[] = {
    {"suspended over the window manager's compositing interface",
     [] { return serviceRunning(kKWin) && succeeded(kwin("suspend")); }, [] { kwin("resume"); }},
    {"switched off in the window manager's settings",
     [] {
         if (!serviceRunning(kXfconf))
             return false;
         const QDBusMessage value = xfconf("GetProperty");
         if (!succeeded(value) || value.arguments().isEmpty() ||
             !value.arguments().first().value<QDBusVariant>().variant().toBool())
             return false;
         return succeeded(xfconf("SetProperty", {QVariant::fromValue(QDBusVariant(false))}));
     },
     [] { xfconf("SetProperty", {QVariant::fromValue(QDBusVariant(true))}); }},
};

} // namespace

bool compositionEnabled() {
    return probe().on;
}

class CompositionSuspension::Private {
public:
    const Method* method = nullptr; // how composition was switched off; null: it was not
    QString report;
};

// When composition is found off, method stays null and resume does nothing. Otherwise the first
// method whose off reports success is kept; when none does, composition stays on and the report
// names the manager, or unnamed.
CompositionSuspension::CompositionSuspension() : d(std::make_unique<Private>()) {
    const Probe p = probe();
    if (!p.on) {
        d->report = QStringLiteral("Composition is off; nothing to switch");
        return;
    }
    const QString name = p.name.isEmpty() ? QStringLiteral("unnamed") : p.name;
    for (const Method& m : kMethods) {
        if (m.off()) {
            d->method = &m;
            d->report = QStringLiteral("Composition (%1) %2").arg(name, QLatin1String(m.label));
            return;
        }
    }
    d->report = QStringLiteral("Composition stays on: the compositing manager (%1) offers no way "
                               "to switch it off")
                    .arg(name);
}

CompositionSuspension::~CompositionSuspension() {
    resume();
}

bool CompositionSuspension::suspended() const {
    return d->method != nullptr;
}

QString CompositionSuspension::report() const {
    return d->report;
}

// method is cleared after on() so that a second resume, or the destructor's call, does nothing.
void CompositionSuspension::resume() {
    if (!d->method)
        return;
    d->method->on();
    d->method = nullptr;
}

} // namespace platform
