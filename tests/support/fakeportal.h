#pragma once
// A ScreenCast and GlobalShortcuts portal that answers as a test tells it
// to, on a private bus of its own (a dbus-daemon that starts no service on
// demand): the requests' Responses with the codes given (or none at all), a
// stream or none, a new restore token on every Start, a descriptor for the
// PipeWire remote (of /dev/null: nothing reads it here), the hot keys bound
// as asked and their presses when the test makes them. It records what the
// client asked for and which sessions it closed. Serves on a thread of its
// own.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace testsupport {

struct FakePortalAnswers {
    std::uint32_t version = 4;
    std::uint32_t cursorModes = 3; // hidden | embedded
    std::uint32_t createResponse = 0;
    std::uint32_t selectResponse = 0;
    std::uint32_t startResponse = 0;
    bool answerStart = true;         // false: Start never gets its Response
    bool stream = true;              // Start shares a stream
    QRect monitor{0, 0, 1920, 1080}; // the stream's position and size
    bool screenCast = true;          // false: no ScreenCast interface at all
    bool globalShortcuts = true;     // false: no GlobalShortcuts interface at all
    std::uint32_t bindResponse = 0;  // BindShortcuts' Response
    bool answerBind = true;          // false: BindShortcuts never gets its Response
};

// A hot key as BindShortcuts asked for it.
struct FakePortalShortcut {
    QString id;
    QString description;
    QString trigger; // preferred_trigger; empty when not given
    bool operator==(const FakePortalShortcut&) const = default;
};

// What a SelectSources asked for; -1 / empty when the option was not given.
struct FakePortalSelection {
    int types = -1;
    int cursorMode = -1;
    int persistMode = -1;
    QString restoreToken;
    bool restoreTokenGiven = false;
};

class FakePortal {
public:
    // Starts the bus and, unless `serve` is false, the portal on it.
    explicit FakePortal(const FakePortalAnswers& answers, bool serve = true);
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // The bus and the portal came up.
    bool ok() const;
    QString error() const;
    // The private bus's address (DBUS_SESSION_BUS_ADDRESS form).
    QString address() const;

    // What the portal saw so far.
    int sessionsCreated() const;
    int sessionsClosed() const;
    int starts() const;
    FakePortalSelection lastSelection() const;
    // Closes every session from the portal's side (Session::Closed), as a
    // desktop does when the user stops the sharing.
    void closeSessions();
    // The hot keys the last BindShortcuts asked for, in its order, and how
    // many BindShortcuts came.
    QList<FakePortalShortcut> lastBinding() const;
    int binds() const;
    // A press of the hot key `id`: the Activated signal for the last
    // GlobalShortcuts session (for `session` instead, when given).
    void activate(const QString& id, const QString& session = {});
    // The last GlobalShortcuts session's object; empty before one.
    QString shortcutsSession() const;
    // The restore token the n-th Start gave ("token-1", "token-2", ...).
    static QString tokenOfStart(int n);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace testsupport
