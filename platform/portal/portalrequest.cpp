/*
 * Implements the portal helpers: mapping D-Bus errors and Response codes to PortalFailure, making
 * tokens and request paths, and PortalConnection, which owns one bus connection. request()
 * subscribes to the request path's Response signal on a fresh thread-default GMainContext and
 * makes the call. It then iterates that context until the answer, a timeout source or cancel()
 * ends the wait. cancel() reaches the waiting thread through waitingOn_, which a mutex guards.
 * Before returning, request() waits for the subscription to release the stack-held Answer, so no
 * callback touches it afterwards.
 */
#include "platform/portal/portalrequest.h"

#include <unistd.h>

#include <algorithm>

namespace platform::portal {

namespace {

// A request that went unanswered is closed without waiting longer than this.
constexpr int kCloseMs = 2000;

QString messageOf(const GError* error) {
    return error ? QString::fromUtf8(error->message) : QString();
}

// The answer a request waits for, filled on the waiting thread's private
// context.
struct Answer {
    bool answered = false;
    bool released = false; // the subscription let go of this object
    // Starts at 2, which failureOfResponse maps to Failed.
    std::uint32_t code = 2;
    GVariant* results = nullptr; // owned until taken
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    // A second Response, or one with another signature, is ignored, so the first answer stands and
    // results is never overwritten.
    if (answer->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    // The @a{sv} format gives results a reference of its own, which Answer holds until request()
    // takes it.
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &answer->results);
    answer->answered = true;
}

// Destroying before unreffing detaches the timeout from its context, so it can no longer fire and
// write to the waiting block's flag after that block ends.
struct SourceDrop {
    void operator()(GSource* s) const {
        g_source_destroy(s);
        g_source_unref(s);
    }
};

} // namespace

PortalFailure failureOfCall(const GError* error) {
    // Errors are sorted by what the caller can do: no service, no method, too slow, refused.
    // Anything unlisted, a null error included, is Failed.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_FAILED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED))
        return PortalFailure::NoPortal;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT))
        return PortalFailure::NoInterface;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
        return PortalFailure::TimedOut;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED))
        return PortalFailure::Refused;
    return PortalFailure::Failed;
}

// 0 gives None, 1 gives Refused, and 2 or any higher code gives Failed.
PortalFailure failureOfResponse(std::uint32_t response) {
    switch (response) {
    case 0:
        return PortalFailure::None;
    case 1:
        return PortalFailure::Refused;
    default:
        return PortalFailure::Failed;
    }
}

QString portalFailureName(PortalFailure failure) {
    switch (failure) {
    case PortalFailure::None:
        return QStringLiteral("none");
    case PortalFailure::NoPortal:
        return QStringLiteral("no portal");
    case PortalFailure::NoInterface:
        return QStringLiteral("no interface");
    case PortalFailure::Refused:
        return QStringLiteral("refused");
    case PortalFailure::Failed:
        return QStringLiteral("failed");
    case PortalFailure::TimedOut:
        return QStringLiteral("timed out");
    case PortalFailure::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only for a value outside the enumerators, and gives an empty string.
    return {};
}

QByteArray newToken() {
    // The counter is atomic, so tokens made on different threads still differ; in process 4711 the
    // first token ends in 4711_1.
    static std::atomic<unsigned> counter{0};
    return "pellora" + QByteArray::number(qint64(getpid())) + '_' + QByteArray::number(++counter);
}

QByteArray senderPart(const char* uniqueName) {
    QByteArray s(uniqueName);
    return s.replace(':', "").replace('.', '_');
}

// For sender 1_42 and token T this gives /org/freedesktop/portal/desktop/request/1_42/T.
QByteArray requestPath(const QByteArray& sender, const QByteArray& token) {
    return QByteArray(kPortalPath) + "/request/" + sender + '/' + token;
}

QByteArray stringIn(GVariant* dict, const char* key) {
    // The value is looked up whatever its type and kept only when it is a string or an object
    // path, so a number under the key gives an empty result.
    OwnedVariant value(g_variant_lookup_value(dict, key, nullptr));
    if (!value || !(g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ||
                    g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)))
        return {};
    return QByteArray(g_variant_get_string(value.get(), nullptr));
}

PortalConnection::~PortalConnection() {
    if (bus_)
        g_dbus_connection_close_sync(bus_.get(), nullptr, nullptr);
}

PortalFailure PortalConnection::connect(const QString& address, QString& detail) {
    GError* error = nullptr;
    // With an empty address, the session bus address comes from the environment; a failed lookup
    // leaves its error in error, just as a failed connect does.
    const std::unique_ptr<gchar, decltype(&g_free)> where(
        address.isEmpty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                          : g_strdup(address.toUtf8().constData()),
        &g_free);
    // MESSAGE_BUS_CONNECTION registers with the bus, which gives the connection the unique name
    // that sender_ is made from.
    if (where)
        bus_.reset(g_dbus_connection_new_for_address_sync(
            where.get(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error));
    if (!bus_) {
        detail = messageOf(error);
        g_clear_error(&error);
        return PortalFailure::NoPortal;
    }
    sender_ = senderPart(g_dbus_connection_get_unique_name(bus_.get()));
    return PortalFailure::None;
}

void PortalConnection::cancel() {
    // The flag is set before the wakeup, so the woken loop sees it on its next check. The lock
    // keeps waitingOn_ from being cleared, and its context freed, between the test and the wakeup.
    cancelled_ = true;
    std::lock_guard lock(waiting_);
    if (waitingOn_)
        g_main_context_wakeup(waitingOn_);
}

PortalAnswer PortalConnection::request(const char* interface, const char* method,
                                       const QByteArray& token, GVariant* parameters, int callMs,
                                       int deadlineMs) {
    PortalAnswer result;
    if (cancelled_) {
        // The call that would consume the floating parameters is skipped, so they are sunk and
        // released here.
        g_variant_unref(g_variant_ref_sink(parameters));
        result.failure = PortalFailure::Cancelled;
        return result;
    }
    const QByteArray path = requestPath(sender_, token);
    Answer answer;
    OwnedContext context(g_main_context_new());
    // As thread default, this context receives the Response signal of the subscription below, and
    // it is the one cancel() wakes.
    g_main_context_push_thread_default(context.get());
    {
        std::lock_guard lock(waiting_);
        waitingOn_ = context.get();
    }
    // Subscribed before the call, so that a quick Response is not missed;
    // the signal is delivered to this thread's private context.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus_.get(), kPortal, kRequest, "Response", path.constData(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer,
        [](gpointer p) { static_cast<Answer*>(p)->released = true; });
    GError* error = nullptr;
    OwnedVariant handle(g_dbus_connection_call_sync(
        bus_.get(), kPortal, kPortalPath, interface, method, parameters, G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, callMs, nullptr, &error));
    if (!handle) {
        result.failure = failureOfCall(error);
        result.detail = messageOf(error);
        g_clear_error(&error);
    } else {
        bool late = false;
        {
            std::unique_ptr<GSource, SourceDrop> deadline(
                g_timeout_source_new(guint(std::max(deadlineMs, 1))));
            g_source_set_callback(
                deadline.get(),
                [](gpointer p) -> gboolean {
                    *static_cast<bool*>(p) = true;
                    return G_SOURCE_REMOVE;
                },
                &late, nullptr);
            g_source_attach(deadline.get(), context.get());
            // Each iteration blocks until something is dispatched: the Response, the deadline or a
            // cancel wakeup.
            while (!answer.answered && !late && !cancelled_)
                g_main_context_iteration(context.get(), TRUE);
        }
        if (answer.answered) {
            result.failure = failureOfResponse(answer.code);
            // Ownership of results moves into the answer; clearing the field keeps the cleanup
            // below from freeing it a second time.
            result.results.reset(answer.results);
            answer.results = nullptr;
            if (result.failure != PortalFailure::None)
                result.detail =
                    QStringLiteral("%1: response %2").arg(QLatin1String(method)).arg(answer.code);
        } else {
            result.failure = cancelled_ ? PortalFailure::Cancelled : PortalFailure::TimedOut;
            result.detail = cancelled_ ? QStringLiteral("%1: given up").arg(QLatin1String(method))
                                       : QStringLiteral("%1: no response in %2 ms")
                                             .arg(QLatin1String(method))
                                             .arg(deadlineMs);
            // Takes back a question the desktop may still show.
            const char* request = nullptr;
            g_variant_get(handle.get(), "(&o)", &request);
            // Sent without waiting for a reply. NO_AUTO_START keeps a portal that has gone away
            // from being started just to close.
            g_dbus_connection_call(bus_.get(), kPortal, request, kRequest, "Close", nullptr,
                                   nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCloseMs, nullptr,
                                   nullptr, nullptr);
        }
    }
    // After unsubscribing, the destroy notify runs later on this context, and iterating until
    // released keeps answer alive for it. A late Response dispatched meanwhile fills results,
    // which is freed just after.
    g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
    // The subscription lets go of `answer` on this context.
    while (!answer.released)
        g_main_context_iteration(context.get(), TRUE);
    if (answer.results)
        g_variant_unref(answer.results);
    {
        std::lock_guard lock(waiting_);
        // Cleared before the context is popped and freed, so cancel() never wakes a freed context.
        waitingOn_ = nullptr;
    }
    g_main_context_pop_thread_default(context.get());
    return result;
}

} // namespace platform::portal
