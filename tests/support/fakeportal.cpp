/*
 * Runs a private dbus-daemon from a temporary config and, on a worker thread with its own GLib
 * main context, serves a fake desktop portal with ScreenCast and GlobalShortcuts interfaces whose
 * replies come from FakePortalAnswers. Each request method returns a request object path at once,
 * then emits a Response signal on that path with the configured code and results, unless the
 * answers say to withhold it. Handlers record counters and the last selection or binding under one
 * mutex, and the test thread reads them through the const accessors. The test thread can also emit
 * Closed and Activated itself. The constructor blocks until the worker has either owned the portal
 * name or failed.
 */
#include "tests/support/fakeportal.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// Parsed in the constructor; serve and makeSession register only interfaces[0] of each node.
constexpr char kScreenCastXml[] = R"(<node>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SelectSources">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="OpenPipeWireRemote">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="h" name="fd" direction="out"/>
    </method>
    <property name="AvailableSourceTypes" type="u" access="read"/>
    <property name="AvailableCursorModes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// Delimited: its signatures hold ")" followed by a quote.
constexpr char kGlobalShortcutsXml[] = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";

constexpr char kSessionXml[] = R"(<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>)";

// A bus that starts nothing on demand and lets everyone talk to everyone.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Turns a unique bus name into the form used in request and session paths: ":1.42" loses the colon
// to become "1.42", then the dot becomes an underscore, giving "1_42".
QByteArray senderPart(const char* sender) {
    QByteArray s(sender);
    return s.replace(':', "").replace('.', '_');
}

// Returns an empty array when the key is missing or not a string. "&s" only borrows the string
// from options, so it is copied here before the caller unrefs options.
QByteArray tokenIn(GVariant* options, const char* key) {
    const char* token = nullptr;
    if (g_variant_lookup(options, key, "&s", &token))
        return QByteArray(token);
    return {};
}

} // namespace

// State shared by the test thread and the portal thread. answers, address and the node infos are
// set before the thread starts. connection is set by serve before ready is signalled, so it is in
// place once the constructor returns.
struct FakePortal::Private {
    FakePortalAnswers answers;
    QTemporaryDir dir;
    QProcess bus;
    QString address;
    QString error;
    // Written only by the constructor, which is why ok() reads it without the mutex.
    bool ok = false;

    std::thread thread;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* screenCastInfo = nullptr;
    GDBusNodeInfo* sessionInfo = nullptr;
    GDBusNodeInfo* shortcutsInfo = nullptr;

    mutable std::mutex mutex; // guards the rest
    std::condition_variable changed;
    // serve sets this on every path, success or failure, and the constructor waits for it.
    bool ready = false;
    bool failed = false;
    // Counts sessions made through both interfaces, since both CreateSession handlers go through
    // makeSession.
    int created = 0;
    // Counts Close calls on session objects.
    int closed = 0;
    QList<QByteArray> sessions; // the paths of the sessions made
    // Also numbers each Start call for its restore token.
    int started = 0;
    FakePortalSelection selection;
    QList<FakePortalShortcut> binding; // the last BindShortcuts' hot keys
    int bound = 0;                     // BindShortcuts calls
    QByteArray shortcutsSession;       // the last GlobalShortcuts session

    // The Response of a request, after its handle went back.
    void respond(const QByteArray& path, std::uint32_t code, GVariantBuilder* results) {
        // Passing the builder to g_variant_new ends it, so callers clear results only on the path
        // where respond is not called.
        g_dbus_connection_emit_signal(connection, nullptr, path.constData(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", code, results), nullptr);
    }

    // GDBus trampoline; data is the Private registered with the ScreenCast object.
    static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
        static_cast<Private*>(data)->call(sender, method, parameters, invocation);
    }

    void call(const gchar* sender, const gchar* method, GVariant* parameters,
              GDBusMethodInvocation* invocation) {
        const QByteArray who = senderPart(sender);
        const bool open = g_strcmp0(method, "OpenPipeWireRemote") == 0;
        // Every ScreenCast method in kScreenCastXml takes its options dictionary last. The child
        // is a new reference, which is why each path unrefs it.
        GVariant* options =
            g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
        if (open) {
            g_variant_unref(options);
            GUnixFDList* fds = g_unix_fd_list_new();
            // g_unix_fd_list_append duplicates the descriptor, so the local one is closed at once
            // and the list keeps its own copy; the reply's handle is the index into that list.
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            const int index = g_unix_fd_list_append(fds, fd, nullptr);
            ::close(fd);
            g_dbus_method_invocation_return_value_with_unix_fd_list(
                invocation, g_variant_new("(h)", index), fds);
            g_object_unref(fds);
            return;
        }
        // For sender ":1.42" and handle_token "t1" this gives
        // "/org/freedesktop/portal/desktop/request/1_42/t1". A missing token leaves the path
        // ending in "/".
        const QByteArray request =
            QByteArray(kPortalPath) + "/request/" + who + '/' + tokenIn(options, "handle_token");
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(o)", request.constData()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        std::uint32_t code = 0;
        // Only a Start with answerStart off suppresses the Response.
        bool answer = true;
        if (g_strcmp0(method, "CreateSession") == 0) {
            const QByteArray session = makeSession(who, options);
            g_variant_builder_add(&results, "{sv}", "session_handle",
                                  g_variant_new_string(session.constData()));
            code = answers.createResponse;
        } else if (g_strcmp0(method, "SelectSources") == 0) {
            FakePortalSelection s;
            std::uint32_t u = 0;
            // Keys missing from the options leave the FakePortalSelection defaults in place.
            if (g_variant_lookup(options, "types", "u", &u))
                s.types = int(u);
            if (g_variant_lookup(options, "cursor_mode", "u", &u))
                s.cursorMode = int(u);
            if (g_variant_lookup(options, "persist_mode", "u", &u))
                s.persistMode = int(u);
            const char* token = nullptr;
            // restoreTokenGiven tells an absent token from an empty one. When the key is absent,
            // token stays null and the QString comes out empty.
            s.restoreTokenGiven = g_variant_lookup(options, "restore_token", "&s", &token);
            s.restoreToken = QString::fromUtf8(token);
            code = answers.selectResponse;
            // Each call replaces the whole selection; the lock is held only for this write.
            std::lock_guard lock(mutex);
            selection = s;
        } else if (g_strcmp0(method, "Start") == 0) {
            int n = 0;
            {
                std::lock_guard lock(mutex);
                // n is the call's 1-based number, so the third Start gets 3 and later the restore
                // token "token-3".
                n = ++started;
            }
            answer = answers.answerStart;
            code = answers.startResponse;
            // A single stream whose position and size are taken from the monitor rect in the
            // answers.
            if (answers.stream) {
                GVariantBuilder props;
                g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(
                    &props, "{sv}", "position",
                    g_variant_new("(ii)", answers.monitor.x(), answers.monitor.y()));
                g_variant_builder_add(
                    &props, "{sv}", "size",
                    g_variant_new("(ii)", answers.monitor.width(), answers.monitor.height()));
                GVariantBuilder streams;
                g_variant_builder_init(&streams, G_VARIANT_TYPE("a(ua{sv})"));
                g_variant_builder_add(&streams, "(ua{sv})", 42u, &props);
                g_variant_builder_add(&results, "{sv}", "streams", g_variant_builder_end(&streams));
            }
            // Restore tokens are sent only when the advertised version is 4 or above.
            if (answers.version >= 4)
                g_variant_builder_add(&results, "{sv}", "restore_token",
                                      g_variant_new_string(tokenOfStart(n).toUtf8().constData()));
        }
        g_variant_unref(options);
        if (answer)
            respond(request, code, &results);
        else
            g_variant_builder_clear(&results);
        // Wakes any thread waiting on the counters; the lock is not held while notifying.
        changed.notify_all();
    }

    // A session object for `who`, named by the options' session_handle_token.
    QByteArray makeSession(const QByteArray& who, GVariant* options) {
        // Named like a request path, under /session/ instead of /request/.
        const QByteArray session = QByteArray(kPortalPath) + "/session/" + who + '/' +
                                   tokenIn(options, "session_handle_token");
        // The registration id is not kept, so the object stays registered for the connection's
        // lifetime.
        g_dbus_connection_register_object(connection, session.constData(),
                                          sessionInfo->interfaces[0], &kSessionVTable, this,
                                          nullptr, nullptr);
        std::lock_guard lock(mutex);
        ++created;
        sessions << session;
        return session;
    }

    static void onShortcutsCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                const gchar* method, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer data) {
        static_cast<Private*>(data)->shortcutsCall(sender, method, parameters, invocation);
    }

    void shortcutsCall(const gchar* sender, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation) {
        const QByteArray who = senderPart(sender);
        // GlobalShortcuts methods also take their options last.
        GVariant* options =
            g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
        const QByteArray request =
            QByteArray(kPortalPath) + "/request/" + who + '/' + tokenIn(options, "handle_token");
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(o)", request.constData()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        std::uint32_t code = 0;
        if (g_strcmp0(method, "CreateSession") == 0) {
            const QByteArray session = makeSession(who, options);
            g_variant_builder_add(&results, "{sv}", "session_handle",
                                  g_variant_new_string(session.constData()));
            std::lock_guard lock(mutex);
            // Each CreateSession on this interface overwrites the session path, and activate
            // defaults to the latest one.
            shortcutsSession = session;
        } else if (g_strcmp0(method, "BindShortcuts") == 0) {
            QList<FakePortalShortcut> asked;
            // Child 0 is the session handle; child 1 is the a(sa{sv}) list of requested hot keys.
            GVariant* list = g_variant_get_child_value(parameters, 1);
            GVariantBuilder given;
            g_variant_builder_init(&given, G_VARIANT_TYPE("a(sa{sv})"));
            GVariantIter it;
            g_variant_iter_init(&it, list);
            const char* id = nullptr;
            GVariant* properties = nullptr;
            // "&s" borrows id from the list, while "@a{sv}" hands out a new reference to
            // properties, released at the end of each pass.
            while (g_variant_iter_next(&it, "(&s@a{sv})", &id, &properties)) {
                FakePortalShortcut s;
                s.id = QString::fromUtf8(id);
                s.description = QString::fromUtf8(tokenIn(properties, "description"));
                s.trigger = QString::fromUtf8(tokenIn(properties, "preferred_trigger"));
                asked << s;
                // The desktop's answer names each hot key with the keys it chose.
                GVariantBuilder chosen;
                g_variant_builder_init(&chosen, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(&chosen, "{sv}", "description",
                                      g_variant_new_string(s.description.toUtf8().constData()));
                // The chosen keys simply echo the preferred_trigger the client asked for.
                g_variant_builder_add(&chosen, "{sv}", "trigger_description",
                                      g_variant_new_string(s.trigger.toUtf8().constData()));
                g_variant_builder_add(&given, "(sa{sv})", id, &chosen);
                g_variant_unref(properties);
            }
            g_variant_unref(list);
            g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&given));
            code = answers.bindResponse;
            std::lock_guard lock(mutex);
            // The list is replaced on each call, and bound counts every call.
            binding = asked;
            ++bound;
        }
        g_variant_unref(options);
        // CreateSession is always answered, with code 0; BindShortcuts is answered only when
        // answerBind is set.
        if (g_strcmp0(method, "BindShortcuts") != 0 || answers.answerBind)
            respond(request, code, &results);
        else
            g_variant_builder_clear(&results);
        changed.notify_all();
    }

    static GVariant* onShortcutsProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                         const gchar*, GError**, gpointer) {
        // Reports 1 for any property, the only one declared being version.
        return g_variant_new_uint32(1);
    }

    static void onClose(GDBusConnection* c, const gchar*, const gchar* path, const gchar*,
                        const gchar*, GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
        auto* d = static_cast<Private*>(data);
        // Counted before the reply, so that a client that waited for it
        // finds it counted.
        {
            std::lock_guard lock(d->mutex);
            ++d->closed;
        }
        // Returns an empty reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // A closed session's object goes, as the portal's does.
        Q_UNUSED(c);
        Q_UNUSED(path);
    }

    // Only version and AvailableCursorModes come from the answers; any other name, here
    // AvailableSourceTypes, gets 1.
    static GVariant* onProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GError**, gpointer data) {
        const FakePortalAnswers& a = static_cast<Private*>(data)->answers;
        if (g_strcmp0(name, "version") == 0)
            return g_variant_new_uint32(a.version);
        if (g_strcmp0(name, "AvailableCursorModes") == 0)
            return g_variant_new_uint32(a.cursorModes);
        return g_variant_new_uint32(1); // monitors
    }

    // Each vtable has a method handler and, for the portal interfaces, a getter; none has a
    // setter.
    static constexpr GDBusInterfaceVTable kScreenCastVTable{&onCall, &onProperty, nullptr, {}};
    static constexpr GDBusInterfaceVTable kSessionVTable{&onClose, nullptr, nullptr, {}};
    static constexpr GDBusInterfaceVTable kShortcutsVTable{
        &onShortcutsCall, &onShortcutsProperty, nullptr, {}};

    // The portal's thread: connects, registers, owns the name, serves.
    void serve() {
        // Making the context thread-default here ties the connection's callbacks to this context,
        // so they run on this thread inside g_main_loop_run.
        g_main_context_push_thread_default(context);
        GError* e = nullptr;
        // Connects as a client to the private bus and does the bus handshake, so the connection
        // gets its unique name.
        connection = g_dbus_connection_new_for_address_sync(
            address.toUtf8().constData(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &e);
        // With ScreenCast off, registration counts as done, so GlobalShortcuts can be served
        // alone, or the name owned with no interface at all.
        bool registered = false;
        if (connection && answers.screenCast)
            registered = g_dbus_connection_register_object(
                             connection, kPortalPath, screenCastInfo->interfaces[0],
                             &kScreenCastVTable, this, nullptr, &e) != 0;
        else if (connection)
            registered = true;
        if (registered && answers.globalShortcuts)
            registered = g_dbus_connection_register_object(
                             connection, kPortalPath, shortcutsInfo->interfaces[0],
                             &kShortcutsVTable, this, nullptr, &e) != 0;
        GVariant* owned = nullptr;
        // Flag 4 is D-Bus's do-not-queue. Any reply counts as ownership, whatever code it carries;
        // only a failed call leaves owned null.
        if (registered)
            owned = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", kPortalName, 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &e);
        {
            std::lock_guard lock(mutex);
            ready = true;
            failed = owned == nullptr;
            // Each later step is skipped once registered is false, so e holds the message of the
            // first step that failed.
            if (e)
                error = QString::fromUtf8(e->message);
        }
        g_clear_error(&e);
        if (owned)
            g_variant_unref(owned);
        changed.notify_all();
        // The loop runs until the destructor quits it. On failure the thread closes the connection
        // and ends straight away.
        if (!failed)
            g_main_loop_run(loop);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
    }
};

// Steps: write the bus config, start dbus-daemon, read its address, then optionally start the
// portal thread. Each early return leaves ok false with error set. With serve false, the bus runs
// with no portal on it.
FakePortal::FakePortal(const FakePortalAnswers& answers, bool serve)
    : d(std::make_unique<Private>()) {
    d->answers = answers;
    const QString config = d->dir.filePath(QStringLiteral("bus.conf"));
    const QString socket = d->dir.filePath(QStringLiteral("bus"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        d->error = QStringLiteral("cannot write %1").arg(config);
        return;
    }
    // The socket path in the temporary directory fills %1 in the listen address.
    f.write(QString::fromLatin1(kBusConfig).arg(socket).toUtf8());
    f.close();
    // --print-address=1 makes the daemon write its address to standard output.
    d->bus.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1"), QStringLiteral("--config-file=") + config});
    if (!d->bus.waitForStarted(10000)) {
        d->error = QStringLiteral("dbus-daemon did not start: ") + d->bus.errorString();
        return;
    }
    // Waits for a whole line. A timeout also ends the loop, and then the empty address below
    // reports it.
    while (!d->bus.canReadLine() && d->bus.waitForReadyRead(10000)) {
    }
    d->address = QString::fromUtf8(d->bus.readLine()).trimmed();
    if (d->address.isEmpty()) {
        d->error = QStringLiteral("dbus-daemon gave no address");
        return;
    }
    if (!serve) {
        d->ok = true;
        return;
    }
    d->screenCastInfo = g_dbus_node_info_new_for_xml(kScreenCastXml, nullptr);
    d->sessionInfo = g_dbus_node_info_new_for_xml(kSessionXml, nullptr);
    d->shortcutsInfo = g_dbus_node_info_new_for_xml(kGlobalShortcutsXml, nullptr);
    d->context = g_main_context_new();
    d->loop = g_main_loop_new(d->context, FALSE);
    // The thread uses only d, which lives until the destructor has joined it.
    d->thread = std::thread([this] { d->serve(); });
    std::unique_lock lock(d->mutex);
    // No timeout: this relies on serve setting ready on every path.
    d->changed.wait(lock, [this] { return d->ready; });
    d->ok = !d->failed;
}

FakePortal::~FakePortal() {
    if (d->thread.joinable()) {
        // Quitting the loop from the test thread lets serve return and close the connection before
        // the join finishes.
        g_main_loop_quit(d->loop);
        d->thread.join();
    }
    if (d->loop)
        g_main_loop_unref(d->loop);
    if (d->context)
        g_main_context_unref(d->context);
    if (d->screenCastInfo)
        g_dbus_node_info_unref(d->screenCastInfo);
    if (d->sessionInfo)
        g_dbus_node_info_unref(d->sessionInfo);
    if (d->shortcutsInfo)
        g_dbus_node_info_unref(d->shortcutsInfo);
    // The daemon is stopped only after the portal thread has disconnected from it.
    if (d->bus.state() != QProcess::NotRunning) {
        d->bus.terminate();
        if (!d->bus.waitForFinished(5000))
            d->bus.kill();
        d->bus.waitForFinished(5000);
    }
}

bool FakePortal::ok() const {
    return d->ok;
}

QString FakePortal::error() const {
    std::lock_guard lock(d->mutex);
    return d->error;
}

// Written only by the constructor, so it is read without the mutex.
QString FakePortal::address() const {
    return d->address;
}

int FakePortal::sessionsCreated() const {
    std::lock_guard lock(d->mutex);
    return d->created;
}

int FakePortal::sessionsClosed() const {
    std::lock_guard lock(d->mutex);
    return d->closed;
}

int FakePortal::starts() const {
    std::lock_guard lock(d->mutex);
    return d->started;
}

FakePortalSelection FakePortal::lastSelection() const {
    std::lock_guard lock(d->mutex);
    return d->selection;
}

// Copies the paths under the lock and emits without it. Every session ever made gets Closed,
// including ones already closed by the client.
void FakePortal::closeSessions() {
    QList<QByteArray> paths;
    {
        std::lock_guard lock(d->mutex);
        paths = d->sessions;
    }
    for (const QByteArray& path : paths)
        g_dbus_connection_emit_signal(d->connection, nullptr, path.constData(),
                                      "org.freedesktop.portal.Session", "Closed",
                                      g_variant_new("(a{sv})", nullptr), nullptr);
}

QList<FakePortalShortcut> FakePortal::lastBinding() const {
    std::lock_guard lock(d->mutex);
    return d->binding;
}

int FakePortal::binds() const {
    std::lock_guard lock(d->mutex);
    return d->bound;
}

QString FakePortal::shortcutsSession() const {
    std::lock_guard lock(d->mutex);
    return QString::fromUtf8(d->shortcutsSession);
}

// An empty session means the last GlobalShortcuts session. The signal goes to no particular
// destination, with timestamp 0 and empty options.
void FakePortal::activate(const QString& id, const QString& session) {
    const QByteArray path = session.isEmpty() ? shortcutsSession().toUtf8() : session.toUtf8();
    g_dbus_connection_emit_signal(
        d->connection, nullptr, kPortalPath, "org.freedesktop.portal.GlobalShortcuts", "Activated",
        g_variant_new("(osta{sv})", path.constData(), id.toUtf8().constData(), guint64(0), nullptr),
        nullptr);
}

// Static, so a test can predict the restore token of the nth Start: 2 gives "token-2".
QString FakePortal::tokenOfStart(int n) {
    return QStringLiteral("token-%1").arg(n);
}

} // namespace testsupport
