#include "platform/capture/screencastsession.h"

#include "platform/capture/gobjecthandles.h"

#include <gio/gunixfdlist.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <unistd.h>

#include <atomic>

namespace platform::capture {

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";

constexpr std::uint32_t kSourceMonitor = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kCursorEmbedded = 2;
constexpr std::uint32_t kPersistUntilRevoked = 2;
// The first version with persist_mode and restore tokens.
constexpr std::uint32_t kRestoreVersion = 4;
// Closing a session at the end waits no longer than this.
constexpr int kCloseMs = 2000;

// Request and session tokens: unique per connection, and every session has a
// connection of its own; the process id keeps them apart in the portal's logs.
QByteArray newToken() {
    static std::atomic<unsigned> counter{0};
    return "pellora" + QByteArray::number(qint64(getpid())) + '_' + QByteArray::number(++counter);
}

QString messageOf(const GError* error) {
    return error ? QString::fromUtf8(error->message) : QString();
}

// What a failed call to the portal means.
ScreenCastFailure failureOfCall(const GError* error) {
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_FAILED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED))
        return ScreenCastFailure::NoPortal;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT))
        return ScreenCastFailure::NoScreenCast;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
        return ScreenCastFailure::TimedOut;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED))
        return ScreenCastFailure::Refused;
    return ScreenCastFailure::Failed;
}

// The answer a request waits for, filled on the waiting thread's private
// context.
struct Answer {
    bool answered = false;
    bool released = false; // the subscription let go of this object
    std::uint32_t code = 2;
    GVariant* results = nullptr; // owned until taken
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    if (answer->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &answer->results);
    answer->answered = true;
}

struct RequestResult {
    ScreenCastFailure failure = ScreenCastFailure::Failed;
    QString detail;
    GOwned<GVariant> results; // the Response's vardict on success
};

// A string or object path kept under `key` in a vardict; empty when absent.
QByteArray stringIn(GVariant* dict, const char* key) {
    GOwned<GVariant> value(g_variant_lookup_value(dict, key, nullptr));
    if (!value || !(g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ||
                    g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)))
        return {};
    return QByteArray(g_variant_get_string(value.get(), nullptr));
}

// Whether the portal closed a session: written by the connection's own
// thread, read by anyone.
struct ClosedWatch {
    QByteArray path; // the session's object
    std::atomic<bool> closed{false};
};

// Sees every message the connection receives (on its own thread): the
// session's Closed signal marks it closed.
GDBusMessage* watchClosed(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                          gpointer data) {
    ClosedWatch& watch = **static_cast<std::shared_ptr<ClosedWatch>*>(data);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL &&
        g_strcmp0(g_dbus_message_get_interface(message), kSession) == 0 &&
        g_strcmp0(g_dbus_message_get_member(message), "Closed") == 0 &&
        watch.path == g_dbus_message_get_path(message))
        watch.closed = true;
    return message;
}

} // namespace

struct ScreenCastSession::Private {
    GOwned<GDBusConnection> bus;
    QByteArray sender;        // the connection's unique name as request paths spell it
    QByteArray sessionHandle; // the portal's session object; empty before CreateSession
    int callMs = 10000;
    std::shared_ptr<ClosedWatch> watch = std::make_shared<ClosedWatch>();
    guint filter = 0;

    // Has the session's Closed signal (the desktop ended the sharing) sent
    // here and noted.
    void watchForClose() {
        watch->path = sessionHandle;
        filter = g_dbus_connection_add_filter(
            bus.get(), watchClosed, new std::shared_ptr<ClosedWatch>(watch),
            [](gpointer p) { delete static_cast<std::shared_ptr<ClosedWatch>*>(p); });
        const QByteArray rule = "type='signal',interface='" + QByteArray(kSession) +
                                "',member='Closed',path='" + sessionHandle + "'";
        GOwned<GVariant> reply(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "AddMatch", g_variant_new("(s)", rule.constData()), nullptr, G_DBUS_CALL_FLAGS_NONE,
            callMs, nullptr, nullptr));
    }

    ~Private() {
        if (!bus)
            return;
        if (filter)
            g_dbus_connection_remove_filter(bus.get(), filter);
        if (!sessionHandle.isEmpty()) {
            GOwned<GVariant> reply(g_dbus_connection_call_sync(
                bus.get(), kPortal, sessionHandle.constData(), kSession, "Close", nullptr, nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, std::min(callMs, kCloseMs), nullptr, nullptr));
        }
        // The portal ends whatever the connection still had going with it.
        g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    }

    // Connects to the bus at `address` (empty: the session bus).
    ScreenCastFailure connect(const QString& address, QString& detail) {
        GError* error = nullptr;
        GOwned<char> where(
            address.isEmpty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                              : g_strdup(address.toUtf8().constData()));
        if (where)
            bus.reset(g_dbus_connection_new_for_address_sync(
                where.get(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error));
        if (!bus) {
            detail = messageOf(error);
            g_clear_error(&error);
            return ScreenCastFailure::NoPortal;
        }
        // ":1.42" is spelt "1_42" in request paths.
        sender = QByteArray(g_dbus_connection_get_unique_name(bus.get()));
        sender.replace(':', "").replace('.', '_');
        return ScreenCastFailure::None;
    }

    // A method of the ScreenCast interface that returns a request handle,
    // and the Response on that request, waited for until `deadlineMs`.
    // `parameters` (floating) carry `token` as their handle_token.
    RequestResult request(const char* method, const QByteArray& token, GVariant* parameters,
                          int deadlineMs) {
        const QByteArray path = QByteArray(kPortalPath) + "/request/" + sender + '/' + token;
        RequestResult result;
        Answer answer;
        GOwned<GMainContext> context(g_main_context_new());
        g_main_context_push_thread_default(context.get());
        // Subscribed before the call, so that a quick Response is not missed;
        // the signal is delivered to this thread's private context.
        const guint subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kPortal, kRequest, "Response", path.constData(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer,
            [](gpointer p) { static_cast<Answer*>(p)->released = true; });
        GError* error = nullptr;
        GOwned<GVariant> handle(g_dbus_connection_call_sync(
            bus.get(), kPortal, kPortalPath, kScreenCast, method, parameters, G_VARIANT_TYPE("(o)"),
            G_DBUS_CALL_FLAGS_NONE, callMs, nullptr, &error));
        if (!handle) {
            result.failure = failureOfCall(error);
            result.detail = messageOf(error);
            g_clear_error(&error);
        } else {
            bool late = false;
            {
                GOwned<GSource> deadline(g_timeout_source_new(guint(std::max(deadlineMs, 1))));
                g_source_set_callback(
                    deadline.get(),
                    [](gpointer p) -> gboolean {
                        *static_cast<bool*>(p) = true;
                        return G_SOURCE_REMOVE;
                    },
                    &late, nullptr);
                g_source_attach(deadline.get(), context.get());
                while (!answer.answered && !late)
                    g_main_context_iteration(context.get(), TRUE);
            }
            if (answer.answered) {
                result.failure = failureOfResponse(answer.code);
                result.results.reset(answer.results);
                answer.results = nullptr;
                if (result.failure != ScreenCastFailure::None)
                    result.detail = QStringLiteral("%1: response %2")
                                        .arg(QLatin1String(method))
                                        .arg(answer.code);
            } else {
                result.failure = ScreenCastFailure::TimedOut;
                result.detail = QStringLiteral("%1: no response in %2 ms")
                                    .arg(QLatin1String(method))
                                    .arg(deadlineMs);
                // Takes a question the desktop may still show off the screen.
                const char* request = nullptr;
                g_variant_get(handle.get(), "(&o)", &request);
                g_dbus_connection_call(bus.get(), kPortal, request, kRequest, "Close", nullptr,
                                       nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCloseMs, nullptr,
                                       nullptr, nullptr);
            }
        }
        g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        // The subscription lets go of `answer` on this context.
        while (!answer.released)
            g_main_context_iteration(context.get(), TRUE);
        if (answer.results)
            g_variant_unref(answer.results);
        g_main_context_pop_thread_default(context.get());
        return result;
    }
};

ScreenCastSession::ScreenCastSession(std::unique_ptr<Private> d) : d_(std::move(d)) {}

bool ScreenCastSession::closed() const {
    return d_->watch->closed;
}

ScreenCastSession::~ScreenCastSession() {
    if (fd_ >= 0)
        ::close(fd_);
}

ScreenCastSession::Opened ScreenCastSession::open(const ScreenCastRequest& request) {
    Opened opened;
    auto fail = [&opened](ScreenCastFailure failure, const QString& detail) -> Opened {
        opened.failure = failure;
        opened.detail = detail;
        return std::move(opened);
    };
    auto d = std::make_unique<Private>();
    d->callMs = request.callMs;
    QString detail;
    if (const ScreenCastFailure f = d->connect(request.busAddress, detail);
        f != ScreenCastFailure::None)
        return fail(f, detail);

    // What this portal can do.
    GError* error = nullptr;
    GOwned<GVariant> properties(g_dbus_connection_call_sync(
        d->bus.get(), kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", kScreenCast), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        request.callMs, nullptr, &error));
    if (!properties) {
        ScreenCastFailure f = failureOfCall(error);
        // A portal without the interface answers that its arguments are wrong.
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS))
            f = ScreenCastFailure::NoScreenCast;
        detail = messageOf(error);
        g_clear_error(&error);
        return fail(f, detail);
    }
    GOwned<GVariant> all(g_variant_get_child_value(properties.get(), 0));
    std::uint32_t version = 1;
    std::uint32_t cursorModes = 0;
    g_variant_lookup(all.get(), "version", "u", &version);
    const bool knowsCursors =
        g_variant_lookup(all.get(), "AvailableCursorModes", "u", &cursorModes);

    // CreateSession
    QByteArray token = newToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(newToken()));
    RequestResult created =
        d->request("CreateSession", token, g_variant_new("(a{sv})", &options), request.callMs);
    if (created.failure != ScreenCastFailure::None)
        return fail(created.failure, created.detail);
    d->sessionHandle = stringIn(created.results.get(), "session_handle");
    if (d->sessionHandle.isEmpty() || !g_variant_is_object_path(d->sessionHandle.constData())) {
        d->sessionHandle.clear();
        return fail(ScreenCastFailure::Failed, QStringLiteral("CreateSession: no session handle"));
    }
    d->watchForClose();

    // SelectSources: one monitor; the pointer drawn in or left out, as the
    // portal allows; the choice kept until revoked, restored when it can be.
    std::uint32_t cursor = 0;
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
    if (version >= kRestoreVersion) {
        g_variant_builder_add(&options, "{sv}", "persist_mode",
                              g_variant_new_uint32(kPersistUntilRevoked));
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
    if (!streams || g_variant_n_children(streams.get()) == 0)
        return fail(ScreenCastFailure::NoStream, QStringLiteral("Start: no stream"));
    std::uint32_t node = 0;
    GVariant* streamProperties = nullptr;
    g_variant_get_child(streams.get(), 0, "(u@a{sv})", &node, &streamProperties);
    GOwned<GVariant> stream(streamProperties);
    QRect area;
    gint32 x = 0, y = 0, w = 0, h = 0;
    const bool placed = g_variant_lookup(stream.get(), "position", "(ii)", &x, &y);
    if (g_variant_lookup(stream.get(), "size", "(ii)", &w, &h) && w > 0 && h > 0)
        area = placed ? QRect(x, y, w, h) : QRect(0, 0, w, h);
    const QByteArray restoreToken = stringIn(started.results.get(), "restore_token");

    // The stream's PipeWire connection.
    GUnixFDList* fds = nullptr;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GOwned<GVariant> remote(g_dbus_connection_call_with_unix_fd_list_sync(
        d->bus.get(), kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", d->sessionHandle.constData(), &options), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, request.callMs, nullptr, &fds, nullptr, &error));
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
    session->pointerShown_ = cursor == kCursorEmbedded;
    session->restoreToken_ = QString::fromUtf8(restoreToken);
    session->startMs_ = startMs;
    opened.session = std::move(session);
    return opened;
}

} // namespace platform::capture
