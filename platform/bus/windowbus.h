#pragma once
// Windows found by title, and messages to them, over the D-Bus session bus.
//
// A program "has a window titled X" by owning the bus name derived from X
// (org.pelloravideo.W + lowercase hex of the title's UTF-8 bytes, or
// org.pelloravideo.H + hex SHA-1 of them when the hex would pass 200
// characters). The name vanishes with the process, so there are no stale
// windows. At /org/pelloravideo/Window, interface org.pelloravideo.Window:
//   Message(s name, x wParam, x lParam) -> x    a message by its wire name
//   CopyData(x wParam, ay data) -> x            the copy-data command
//   Title() -> s                                the exact title
// Sent messages are waited for (the caller's own incoming calls are still
// served meanwhile); posted ones are flagged no-reply. A process serves its
// own titles too: a message to one of them is delivered directly.

#include "platform/bus/windowmessages.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

inline constexpr char kWindowObjectPath[] = "/org/pelloravideo/Window";
inline constexpr char kWindowInterface[] = "org.pelloravideo.Window";

QString busNameForTitle(const QString& title);

// What a window does with what it receives. Called on the thread that
// created the OwnedTitle.
class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual qint64 windowMessage(MessageId message, qint64 wParam, qint64 lParam) = 0;
    virtual qint64 copyData(qint64 wParam, const QByteArray& data) {
        Q_UNUSED(wParam);
        Q_UNUSED(data);
        return 0;
    }
};

// Owns a title on the bus for as long as it lives. Not copyable; use from the
// thread that created it.
class OwnedTitle {
public:
    OwnedTitle(const QString& title, WindowHandler* handler);
    ~OwnedTitle();
    OwnedTitle(const OwnedTitle&) = delete;
    OwnedTitle& operator=(const OwnedTitle&) = delete;

    // False when the title could not be owned (no session bus, or another
    // program owns it already).
    bool ok() const;
    QString title() const;
    // Gives up the current title and owns `title` instead.
    bool retitle(const QString& title);

    class Private;

private:
    std::unique_ptr<Private> d;
};

// Is there a window with exactly this title?
bool findWindow(const QString& title);

// Sends and waits for the answer; 0 when nobody has the title (then
// *delivered is false). Thread-safe.
qint64 sendMessage(const QString& title, MessageId message, qint64 wParam, qint64 lParam,
                   bool* delivered = nullptr);

// Posts without waiting; false when nobody has the title. Thread-safe.
bool postMessage(const QString& title, MessageId message, qint64 wParam, qint64 lParam);

// Sends the copy-data command and waits; 0 when nobody has the title.
qint64 sendCopyData(const QString& title, qint64 wParam, const QByteArray& data,
                    bool* delivered = nullptr);

} // namespace platform
