#pragma once
// Global hot keys on a Wayland desktop, through its GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts): a session is made, the hot keys
// bound to it (each with its id, what it does and the key combination
// wished for; the desktop may ask the user, and decides the keys), and each
// press of one comes back as the portal's Activated signal with its id.
// X key grabs reach a program there only while one of its own X windows has
// the keyboard focus; these reach it whichever window has it.
//
// The talk with the portal runs on a thread of its own with a bus
// connection of its own; what it reports is handed to the creating thread's
// event loop. Create, use and destroy an object on one thread.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

struct GlobalShortcut {
    QString id;          // the portal's name for it, and what Activated gives back
    QString description; // what the desktop shows the user
    QString trigger;     // the combination wished for, in the portal's syntax: "CTRL+F12"
};

// A hot key (MOD_* flags, a virtual key as HotKeys takes them) in the
// portal's trigger syntax: modifiers CTRL, ALT, SHIFT and LOGO, then the
// key's name, joined by "+" ("CTRL+F12", "SHIFT+LOGO+a"); empty for a key
// that has no name there.
QString shortcutTrigger(unsigned modifiers, unsigned virtualKey);

struct GlobalShortcutsOptions {
    QString busAddress;  // the portal's bus; empty: the session bus of the environment
    int callMs = 10000;  // every call, and the answer to making the session
    int bindMs = 120000; // the answer to the binding, which may wait for the user
};

class GlobalShortcuts {
public:
    enum class Outcome {
        Bound,       // the hot keys reach the program
        Unavailable, // no portal, or one without global shortcuts
        Refused,     // the user or the desktop said no, or bound none of them
        Failed,      // the portal failed or did not answer in time
    };
    using Options = GlobalShortcutsOptions;
    using Activated = std::function<void(const QString& id)>;
    using Finished = std::function<void(Outcome outcome, const QString& detail)>;

    // Starts binding `shortcuts` at once. `finished` comes once, when the
    // portal has answered (or failed to); `activated` for every press of a
    // bound hot key from then on. Both on the creating thread, never after
    // the object has gone.
    GlobalShortcuts(QList<GlobalShortcut> shortcuts, Activated activated, Finished finished,
                    Options options = {});
    ~GlobalShortcuts(); // closes the session: the hot keys go
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    class Private;

private:
    std::unique_ptr<Private> d;
};

// A short name for traces: "bound", "unavailable".
QString globalShortcutsOutcomeName(GlobalShortcuts::Outcome outcome);

} // namespace platform
