/*
 * Opens a screen cast through the desktop portal over D-Bus, in the order the portal needs:
 * connect, read the ScreenCast properties, CreateSession, SelectSources, Start, then
 * OpenPipeWireRemote for the stream's descriptor. A step that fails returns an Opened holding a
 * ScreenCastFailure and a detail text, and the Private built so far is destroyed, closing any
 * portal session already created. On success Private moves into the ScreenCastSession, which holds
 * the descriptor, node, monitor place, pointer setting, next restore token and how long Start
 * took. A message filter on the connection's thread flags the session's Closed signal in a
 * ClosedWatch shared through shared_ptr, which closed() reads.
 */
#include "platform/capture/screencastsession.h"

#include "platform/capture/gobjecthandles.h"
#include "platform/portal/portalrequest.h"

#include <gio/gunixfdlist.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <unistd.h>

#include <atomic>

namespace platform::capture {

namespace {

using portal::kPortal;
using portal::kPortalPath;
using portal::kSession;
using portal::newToken;
using portal::PortalFailure;
using portal::stringIn;

constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";

// Bit values as the portal uses them: AvailableCursorModes is a mask of the cursor ones, and
// cursor_mode takes a single one.
constexpr std::uint32_t kSourceMonitor = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kCursorEmbedded = 2;
constexpr std::uint32_t kPersistUntilRevoked = 2;
// The first version with persist_mode and restore tokens.
constexpr std::uint32_t kRestoreVersion = 4;
// Closing a session at the end waits no longer than this.
constexpr int kCloseMs = 2000;

QString messageOf(const GError* error) {
    return error ? QString::fromUtf8(error->message) : QString();
}

// Whether the portal closed a session: written by the connection's own
// thread, read by anyone.
struct ClosedWatch {
    QByteArray path; // the session's object
    // Only ever set from false to true, by watchClosed.
    std::atomic<bool> closed{false};
};

// Sees every message the connection receives (on its own thread): the
// session's Closed signal marks it closed.
GDBusMessage* watchClosed(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                          gpointer data) {
    // data is the heap shared_ptr made in watchForClose; that copy keeps the watch alive while the
    // filter is registered, whatever becomes of Private.
    ClosedWatch& watch = **static_cast<std::shared_ptr<ClosedWatch>*>(data);
    // Interface, member and object path must all match, so a Closed signal of another session on
    // the same connection is ignored.
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL &&
        g_strcmp0(g_dbus_message_get_interface(message), kSession) == 0 &&
        g_strcmp0(g_dbus_message_get_member(message), "Closed") == 0 &&
        watch.path == g_dbus_message_get_path(message))
        watch.closed = true;
    // The message goes back unchanged, so the filter only looks and the connection still delivers
    // it.
    return message;
}

struct RequestResult {
    // Failed by default, so a result built without an answer counts as a failure.
    ScreenCastFailure failure = ScreenCastFailure::Failed;
    QString detail;
    portal::OwnedVariant results; // the Response's vardict on success
};

} // namespace

struct ScreenCastSession::Private {
    portal::PortalConnection connection;
    QByteArray sessionHandle; // the portal's session object; empty before CreateSession
    // Replaced in open by the request's callMs before any call is made.
    int callMs = 10000;
    std::shared_ptr<ClosedWatch> watch = std::make_shared<ClosedWatch>();
    // 0 while no filter is added; the destructor removes only a nonzero one.
    guint filter = 0;

    GDBusConnection* bus() const { return connection.bus(); }

    // Has the session's Closed signal (the desktop ended the sharing) sent
    // here and noted.
    void watchForClose() {
        // The path is set before the filter is added, so the filter never compares against an
        // empty path.
        watch->path = sessionHandle;
        filter = g_dbus_connection_add_filter(
            bus(), watchClosed, new std::shared_ptr<ClosedWatch>(watch),
            [](gpointer p) { delete static_cast<std::shared_ptr<ClosedWatch>*>(p); });
        // The bus routes a signal to this connection only when a match rule asks for it; the rule
        // names this session's Closed signal. The AddMatch reply is released at once.
        const QByteArray rule = "type='signal',interface='" + QByteArray(kSession) +
                                "',member='Closed',path='" + sessionHandle + "'";
        GOwned<GVariant> reply(g_dbus_connection_call_sync(
            bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "AddMatch", g_variant_new("(s)", rule.constData()), nullptr, G_DBUS_CALL_FLAGS_NONE,
            callMs, nullptr, nullptr));
    }

    ~Private() {
        // No bus means connect failed, and nothing was set up to undo.
        if (!bus())
            return;
        if (filter)
            g_dbus_connection_remove_filter(bus(), filter);
        if (!sessionHandle.isEmpty()) {
            // Close goes out without starting the portal, with the timeout capped: callMs 10000
            // waits at most 2000 ms. The reply is released unread.
            GOwned<GVariant> reply(g_dbus_connection_call_sync(
                bus(), kPortal, sessionHandle.constData(), kSession, "Close", nullptr, nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, std::min(callMs, kCloseMs), nullptr, nullptr));
        }
        // The connection closes with `connection`: the portal ends whatever
        // it still had going with it.
    }

    // A method of the ScreenCast interface that returns a request handle,
    // and the Response on that request, waited for until `deadlineMs`.
    // `parameters` (floating) carry `token` as their handle_token.
    RequestResult request(const char* method, const QByteArray& token, GVariant* parameters,
                          int deadlineMs) {
        portal::PortalAnswer answer =
            connection.request(kScreenCast, method, token, parameters, callMs, deadlineMs);
        // The portal's failure becomes a ScreenCastFailure; the results are moved so the vardict
        // keeps one owner.
        return {screenCastFailureOf(answer.failure), answer.detail, std::move(answer.results)};
    }
};

ScreenCastSession::ScreenCastSession(std::unique_ptr<Private> d) : d_(std::move(d)) {}

bool ScreenCastSession::closed() const {
    return d_->watch->closed;
}

ScreenCastSession::~ScreenCastSession() {
    // fd_ is -1 until open sets it; d_ is destroyed after this body, which then closes the portal
    // session.
    if (fd_ >= 0)
        ::close(fd_);
}

ScreenCastSession::Opened ScreenCastSession::open(const ScreenCastRequest& request) {
    Opened opened;
    // Sets failure and detail on the shared Opened and moves it out; each path that calls it
    // returns its result at once.
    auto fail = [&opened](ScreenCastFailure failure, const QString& detail) -> Opened {
        opened.failure = failure;
        opened.detail = detail;
        return std::move(opened);
    };
    auto d = std::make_unique<Private>();
    d->callMs = request.callMs;
    QString detail;
    if (const PortalFailure f = d->connection.connect(request.busAddress, detail);
        f != PortalFailure::None)
        return fail(screenCastFailureOf(f), detail);

    // What this portal can do.
    GError* error = nullptr;
    GOwned<GVariant> properties(g_dbus_connection_call_sync(
        d->bus(), kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", kScreenCast), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        request.callMs, nullptr, &error));
    if (!properties) {
        ScreenCastFailure f = screenCastFailureOf(portal::failureOfCall(error));
        // A portal without the interface answers that its arguments are wrong.
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS))
            f = ScreenCastFailure::NoScreenCast;
        detail = messageOf(error);
        g_clear_error(&error);
        return fail(f, detail);
    }
    GOwned<GVariant> all(g_variant_get_child_value(properties.get(), 0));
    // A portal without a version property counts as version 1, so it gets no persist_mode and no
    // restore token.
    std::uint32_t version = 1;
    std::uint32_t cursorModes = 0;
    g_variant_lookup(all.get(), "version", "u", &version);
    // Without AvailableCursorModes, cursor stays 0, no cursor_mode is sent and the session reports
    // the pointer as not drawn in.
    const bool knowsCursors =
        g_variant_lookup(all.get(), "AvailableCursorModes", "u", &cursorModes);

    // CreateSession
    QByteArray token = newToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The same token goes to request, which needs it to find the matching Response; the session
    // handle gets its own fresh token.
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(newToken()));
    RequestResult created =
        d->request("CreateSession", token, g_variant_new("(a{sv})", &options), request.callMs);
    if (created.failure != ScreenCastFailure::None)
        return fail(created.failure, created.detail);
    d->sessionHandle = stringIn(created.results.get(), "session_handle");
    // Checked because the handle is later passed with the "o" type, which must be a valid object
    // path; cleared so the destructor sends no Close to it.
    if (d->sessionHandle.isEmpty() || !g_variant_is_object_path(d->sessionHandle.constData())) {
        d->sessionHandle.clear();
        return fail(ScreenCastFailure::Failed, QStringLiteral("CreateSession: no session handle"));
    }
    // Added as soon as the handle is known, so a close during the remaining steps is noted too.
    d->watchForClose();

    // SelectSources: one monitor; the pointer drawn in or left out, as the
    // portal allows; the choice kept until revoked, restored when it can be.
    std::uint32_t cursor = 0;
    // Example: pointer wanted and modes 1 (hidden only) gives cursor 1, so the pointer is left
    // out; pointer wanted and modes 3 gives 2.
    if (knowsCursors) {
        const std::uint32_t wanted = request.pointer ? kCursorEmbedded : kCursorHidden;
        if (cursorModes & wanted)
            cursor = wanted;
        else if (cursorModes & kCursorHidden)
            cursor = kCursorHidden;
        else if (cursorModes & kCursorEmbedded)
            cursor = kCursorEmbedded;
    }
    token = newToken();
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kSourceMonitor));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    if (cursor)
        g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(cursor));
    // persist_mode and restore_token are sent only to a portal of version 4 or later.
    if (version >= kRestoreVersion) {
        g_variant_builder_add(&options, "{sv}", "persist_mode",
                              g_variant_new_uint32(kPersistUntilRevoked));
        // With no kept token, the desktop asks the user which screen to share.
        if (!request.restoreToken.isEmpty())
            g_variant_builder_add(&options, "{sv}", "restore_token",
                                  g_variant_new_string(request.restoreToken.toUtf8().constData()));
    }
    RequestResult selected = d->request(
        "SelectSources", token, g_variant_new("(oa{sv})", d->sessionHandle.constData(), &options),
        request.callMs);
    if (selected.failure != ScreenCastFailure::None)
        return fail(selected.failure, selected.detail);

    // Start: where the desktop may ask the user.
    token = newToken();
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    // Timed on its own, since Start may wait for the user's answer; that is also why it gets
    // request.startMs as its deadline rather than callMs.
    QElapsedTimer starting;
    starting.start();
    RequestResult started = d->request(
        "Start", token, g_variant_new("(osa{sv})", d->sessionHandle.constData(), "", &options),
        request.startMs);
    const qint64 startMs = starting.elapsed();
    if (started.failure != ScreenCastFailure::None)
        return fail(started.failure, started.detail);
    GOwned<GVariant> streams(
        g_variant_lookup_value(started.results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})")));
    // A Start that succeeds yet shares nothing is told apart as NoStream.
    if (!streams || g_variant_n_children(streams.get()) == 0)
        return fail(ScreenCastFailure::NoStream, QStringLiteral("Start: no stream"));
    std::uint32_t node = 0;
    GVariant* streamProperties = nullptr;
    // Only the first stream is used; SelectSources asked for a single monitor.
    g_variant_get_child(streams.get(), 0, "(u@a{sv})", &node, &streamProperties);
    GOwned<GVariant> stream(streamProperties);
    QRect area;
    gint32 x = 0, y = 0, w = 0, h = 0;
    const bool placed = g_variant_lookup(stream.get(), "position", "(ii)", &x, &y);
    // Example: size (1920,1080) with position (1920,0) gives a place at x 1920; with no position,
    // at the origin; a missing or non-positive size leaves the place empty.
    if (g_variant_lookup(stream.get(), "size", "(ii)", &w, &h) && w > 0 && h > 0)
        area = placed ? QRect(x, y, w, h) : QRect(0, 0, w, h);
    // Empty when the portal hands back no restore_token.
    const QByteArray restoreToken = stringIn(started.results.get(), "restore_token");

    // The stream's PipeWire connection.
    GUnixFDList* fds = nullptr;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GOwned<GVariant> remote(g_dbus_connection_call_with_unix_fd_list_sync(
        d->bus(), kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", d->sessionHandle.constData(), &options), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, request.callMs, nullptr, &fds, nullptr, &error));
    // The list is taken over even when the call failed, so it is freed on every path.
    GOwned<GUnixFDList> fdList(fds);
    int fd = -1;
    if (remote && fdList) {
        gint32 index = -1;
        g_variant_get(remote.get(), "(h)", &index);
        fd = g_unix_fd_list_get(fdList.get(), index, &error); // a copy of our own
    }
    if (fd < 0) {
        detail = error ? messageOf(error) : QStringLiteral("OpenPipeWireRemote: no descriptor");
        g_clear_error(&error);
        return fail(ScreenCastFailure::NoPipeWire, detail);
    }

    std::unique_ptr<ScreenCastSession> session(new ScreenCastSession(std::move(d)));
    session->fd_ = fd;
    session->node_ = node;
    session->area_ = area;
    // True only when embedded was the mode chosen, not merely the one asked for.
    session->pointerShown_ = cursor == kCursorEmbedded;
    session->restoreToken_ = QString::fromUtf8(restoreToken);
    session->startMs_ = startMs;
    opened.session = std::move(session);
    return opened;
}

} // namespace platform::capture
