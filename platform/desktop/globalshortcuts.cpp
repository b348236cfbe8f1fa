/*
 * Binds hot keys through the desktop portal's GlobalShortcuts interface on a worker thread with
 * its own GLib main context and reports back on the creating thread. The constructor starts the
 * worker, which connects, creates a session, subscribes to Activated, binds the shortcuts and then
 * spins its context until stop is set. Each press and the single final outcome are queued to
 * receiver. The destructor sets stop, cancels the portal, wakes the context and joins, by which
 * time the worker has closed any session it made.
 */
#include "platform/desktop/globalshortcuts.h"

#include "platform/desktop/hotkeys.h"
#include "platform/portal/portalrequest.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform {

namespace {

using portal::OwnedVariant;
using portal::PortalAnswer;
using portal::PortalFailure;

constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
// Closing the session at the end waits no longer than this.
constexpr int kCloseMs = 2000;

// A missing portal or interface is Unavailable and a refusal is Refused; a timeout, a cancellation
// or any other failure is Failed.
GlobalShortcuts::Outcome outcomeOf(PortalFailure failure) {
    switch (failure) {
    case PortalFailure::None:
        return GlobalShortcuts::Outcome::Bound;
    case PortalFailure::NoPortal:
    case PortalFailure::NoInterface:
        return GlobalShortcuts::Outcome::Unavailable;
    case PortalFailure::Refused:
        return GlobalShortcuts::Outcome::Refused;
    case PortalFailure::Failed:
    case PortalFailure::TimedOut:
    case PortalFailure::Cancelled:
        break;
    }
    return GlobalShortcuts::Outcome::Failed;
}

} // namespace

// Builds a portal trigger text from F1 to F24, digits and letters only, with letters lower-cased
// and modifiers in the fixed order CTRL, ALT, SHIFT, LOGO; e.g. MOD_CONTROL|MOD_SHIFT with 'S'
// gives CTRL+SHIFT+s. Any other key gives an empty text, and bindAll then sends no preferred
// trigger for it.
QString shortcutTrigger(unsigned modifiers, unsigned virtualKey) {
    QString key;
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        key = QStringLiteral("F%1").arg(virtualKey - VK_F1 + 1);
    else if (virtualKey >= '0' && virtualKey <= '9')
        key = QChar(char16_t(virtualKey));
    else if (virtualKey >= 'A' && virtualKey <= 'Z')
        key = QChar(char16_t(virtualKey - 'A' + 'a'));
    if (key.isEmpty())
        return {};
    QStringList parts;
    if (modifiers & MOD_CONTROL)
        parts << QStringLiteral("CTRL");
    if (modifiers & MOD_ALT)
        parts << QStringLiteral("ALT");
    if (modifiers & MOD_SHIFT)
        parts << QStringLiteral("SHIFT");
    if (modifiers & MOD_WIN)
        parts << QStringLiteral("LOGO");
    parts << key;
    return parts.join(u'+');
}

// Empty for a value outside the enum.
QString globalShortcutsOutcomeName(GlobalShortcuts::Outcome outcome) {
    switch (outcome) {
    case GlobalShortcuts::Outcome::Bound:
        return QStringLiteral("bound");
    case GlobalShortcuts::Outcome::Unavailable:
        return QStringLiteral("unavailable");
    case GlobalShortcuts::Outcome::Refused:
        return QStringLiteral("refused");
    case GlobalShortcuts::Outcome::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

class GlobalShortcuts::Private {
public:
    QList<GlobalShortcut> shortcuts;
    Activated activated;
    Finished finished;
    Options options;

    // Lives on the creating thread: what the worker reports is queued to it,
    // and dropped with it.
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    portal::PortalConnection portal;
    portal::OwnedContext context{g_main_context_new()}; // the worker's; the destructor wakes it
    std::atomic<bool> stop{false};
    QByteArray sessionHandle; // the worker's only
    std::thread worker;

    // To the creating thread.
    void post(std::function<void()> call) {
        QMetaObject::invokeMethod(receiver.get(), std::move(call), Qt::QueuedConnection);
    }
    // Called exactly once per run: bindAll calls it, directly or through unbound, on each path
    // out, whether success or the first failure.
    void finish(PortalFailure failure, const QString& detail) {
        const Outcome outcome = outcomeOf(failure);
        post([this, outcome, detail] {
            if (finished)
                finished(outcome, detail);
        });
    }

    // Runs on the worker thread from its context. The parameters are the session path, the
    // shortcut id, a 64-bit number and options; signals of another type or for another session are
    // ignored. The id is copied into a QString before posting, since the borrowed string lives
    // only as long as parameters.
    static void onActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer data) {
        auto* d = static_cast<Private*>(data);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")))
            return;
        const char* session = nullptr;
        const char* id = nullptr;
        g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
        if (d->sessionHandle != session)
            return;
        const QString shortcut = QString::fromUtf8(id);
        d->post([d, shortcut] {
            if (d->activated)
                d->activated(shortcut);
        });
    }

    // The worker: makes the session, binds, then hands on presses until told
    // to stop.
    void run() {
        // As the thread default, this context receives the Activated signals subscribed from this
        // thread.
        g_main_context_push_thread_default(context.get());
        guint subscription = 0;
        bindAll(subscription);
        // Blocks until an event or the destructor's wakeup; stop is checked after each iteration,
        // so one wakeup ends the loop.
        while (!stop)
            g_main_context_iteration(context.get(), TRUE);
        if (subscription)
            g_dbus_connection_signal_unsubscribe(portal.bus(), subscription);
        // Close is capped at kCloseMs, so the destructor's join does not wait a full call timeout
        // for it; the reply is discarded.
        if (!sessionHandle.isEmpty()) {
            OwnedVariant reply(g_dbus_connection_call_sync(
                portal.bus(), portal::kPortal, sessionHandle.constData(), portal::kSession, "Close",
                nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                std::min(options.callMs, kCloseMs), nullptr, nullptr));
        }
        // Lets go of whatever the unsubscription left to this context.
        while (g_main_context_iteration(context.get(), FALSE)) {
        }
        g_main_context_pop_thread_default(context.get());
    }

    // Each step's failure finishes the run with its own outcome and leaves the worker idling until
    // stop. The session handle is kept only when it is a valid object path, since BindShortcuts
    // and Close use it as one.
    void bindAll(guint& subscription) {
        QString detail;
        if (const PortalFailure f = portal.connect(options.busAddress, detail);
            f != PortalFailure::None)
            return finish(f, detail);

        // handle_token names the request object this call answers on; the session token is not
        // kept, because the session handle comes back in the results.
        QByteArray token = portal::newToken();
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token));
        g_variant_builder_add(&builder, "{sv}", "session_handle_token",
                              g_variant_new_string(portal::newToken()));
        PortalAnswer created =
            portal.request(kGlobalShortcuts, "CreateSession", token,
                           g_variant_new("(a{sv})", &builder), options.callMs, options.callMs);
        if (created.failure != PortalFailure::None)
            return finish(created.failure, created.detail);
        const QByteArray session = portal::stringIn(created.results.get(), "session_handle");
        if (session.isEmpty() || !g_variant_is_object_path(session.constData()))
            return finish(PortalFailure::Failed,
                          QStringLiteral("CreateSession: no session handle"));
        sessionHandle = session;

        // Listened for before the binding, so that no press right after it
        // is missed; delivered to this thread's context.
        subscription = g_dbus_connection_signal_subscribe(
            portal.bus(), portal::kPortal, kGlobalShortcuts, "Activated", portal::kPortalPath,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActivated, this, nullptr);

        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
        for (const GlobalShortcut& s : std::as_const(shortcuts)) {
            GVariantBuilder properties;
            g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&properties, "{sv}", "description",
                                  g_variant_new_string(s.description.toUtf8().constData()));
            if (!s.trigger.isEmpty())
                g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                                      g_variant_new_string(s.trigger.toUtf8().constData()));
            g_variant_builder_add(&list, "(sa{sv})", s.id.toUtf8().constData(), &properties);
        }
        // A fresh handle_token for the second request; the builder needs init again because
        // g_variant_new consumed it.
        token = portal::newToken();
        g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token));
        // The arguments are the session, the shortcut list, an empty parent window and the
        // options; the answer is awaited for up to bindMs.
        PortalAnswer bound = portal.request(
            kGlobalShortcuts, "BindShortcuts", token,
            g_variant_new("(oa(sa{sv})sa{sv})", session.constData(), &list, "", &builder),
            options.callMs, options.bindMs);
        // Without a binding, a press the desktop sends is none of ours.
        const auto unbound = [&](PortalFailure failure, const QString& why) {
            g_dbus_connection_signal_unsubscribe(portal.bus(), subscription);
            subscription = 0;
            finish(failure, why);
        };
        if (bound.failure != PortalFailure::None)
            return unbound(bound.failure, bound.detail);

        // The hot keys the desktop bound: all, some, or none of them.
        QStringList ids;
        OwnedVariant given(
            g_variant_lookup_value(bound.results.get(), "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
        if (given) {
            GVariantIter it;
            g_variant_iter_init(&it, given.get());
            const char* id = nullptr;
            // Only the ids are taken; passing null skips each shortcut's properties.
            while (g_variant_iter_next(&it, "(&s@a{sv})", &id, nullptr))
                ids << QString::fromUtf8(id);
        }
        // An answer that binds nothing counts as a refusal, not a success, and drops the
        // subscription just as a failed bind does.
        if (ids.isEmpty())
            return unbound(PortalFailure::Refused, QStringLiteral("BindShortcuts: none bound"));
        finish(PortalFailure::None, QStringLiteral("bound %1").arg(ids.join(u',')));
    }
};

// Everything the worker reads is set before the thread starts. The thread gets the raw Private
// pointer, which the destructor's join keeps valid for its whole run.
GlobalShortcuts::GlobalShortcuts(QList<GlobalShortcut> shortcuts, Activated activated,
                                 Finished finished, Options options)
    : d(std::make_unique<Private>()) {
    d->shortcuts = std::move(shortcuts);
    d->activated = std::move(activated);
    d->finished = std::move(finished);
    d->options = std::move(options);
    d->worker = std::thread([p = d.get()] { p->run(); });
}

// stop is set before the wakeup so the loop ends once woken. join keeps Private, and with it
// receiver and the callbacks, alive until the worker has unsubscribed and closed the session.
GlobalShortcuts::~GlobalShortcuts() {
    d->stop = true;
    d->portal.cancel();
    g_main_context_wakeup(d->context.get());
    d->worker.join();
}

} // namespace platform
