#pragma once
// Talking to the desktop's portals (org.freedesktop.portal.* on the session
// bus): a bus connection of its own, the tokens requests and sessions are
// named by, and the Request/Response pattern: a method returns a request
// object at once, and the answer comes later as that request's Response
// signal (0 success, 1 cancelled by the user, anything else an error). The
// Response is waited for on a private main context with a deadline, so no
// event loop of the caller's runs meanwhile; call from a thread that may
// block (a worker, not the user-interface thread).

#include <gio/gio.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform::portal {

inline constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char kRequest[] = "org.freedesktop.portal.Request";
inline constexpr char kSession[] = "org.freedesktop.portal.Session";

// Owning handles for the GLib objects a portal talk holds.
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using OwnedVariant = std::unique_ptr<GVariant, VariantUnref>;
struct ObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using OwnedBus = std::unique_ptr<GDBusConnection, ObjectUnref>;
struct ContextUnref {
    void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
using OwnedContext = std::unique_ptr<GMainContext, ContextUnref>;

// Why a portal gave no answer that helps.
enum class PortalFailure {
    None,
    NoPortal,    // no portal answers on the bus
    NoInterface, // the portal does not offer the interface or method asked for
    Refused,     // the user (or the desktop's rules) said no: response 1, access denied
    Failed,      // response 2 or another error reply
    TimedOut,    // no answer within the time allowed
    Cancelled,   // the caller gave up (cancel())
};

// A failed method call's meaning.
PortalFailure failureOfCall(const GError* error);
// A Response code's meaning.
PortalFailure failureOfResponse(std::uint32_t response);
// A short name for traces: "refused", "no interface".
QString portalFailureName(PortalFailure failure);

// A request or session token: unique in this process (and told apart from
// other processes' in the portal's logs by the process id).
QByteArray newToken();
// A unique bus name as request and session paths spell it: ":1.42" gives
// "1_42".
QByteArray senderPart(const char* uniqueName);
// The object a request with `token` answers on for `sender` (senderPart()).
QByteArray requestPath(const QByteArray& sender, const QByteArray& token);

// A string or object path kept under `key` in a vardict; empty when absent.
QByteArray stringIn(GVariant* dict, const char* key);

struct PortalAnswer {
    PortalFailure failure = PortalFailure::Failed;
    QString detail;       // the portal's or the bus's words, for traces
    OwnedVariant results; // the Response's vardict on success
};

// One bus connection to the portal. Use from one thread, except cancel().
class PortalConnection {
public:
    PortalConnection() = default;
    ~PortalConnection(); // closes the connection
    PortalConnection(const PortalConnection&) = delete;
    PortalConnection& operator=(const PortalConnection&) = delete;

    // Connects to the bus at `address` (empty: the session bus of the
    // environment). NoPortal, with the bus's words in `detail`, when it cannot.
    PortalFailure connect(const QString& address, QString& detail);
    GDBusConnection* bus() const { return bus_.get(); }
    // This connection's part of request and session paths.
    const QByteArray& sender() const { return sender_; }

    // Calls `method` of `interface` on the portal with `parameters`
    // (floating; they carry `token` as their handle_token), which returns a
    // request handle within `callMs`, and waits for that request's Response
    // until `deadlineMs` has passed. A request that gets no Response in time
    // is closed, so that the desktop takes back a question it may show.
    PortalAnswer request(const char* interface, const char* method, const QByteArray& token,
                         GVariant* parameters, int callMs, int deadlineMs);

    // Ends a request being waited for at once (Cancelled), and every later
    // one. Any thread.
    void cancel();

private:
    OwnedBus bus_;
    QByteArray sender_;
    std::atomic<bool> cancelled_{false};
    std::mutex waiting_;                // guards waitingOn_
    GMainContext* waitingOn_ = nullptr; // the context a request waits on
};

} // namespace platform::portal
