// The recorder's side of the conversation with other windows: senders,
// hot keys and the scheduler's window, with the peers in this process.

#include "recorder/core/messages.h"
#include "recorder/core/messagesenders.h"
#include "recorder/panel/windows/messagewiring.h"

#include "platform/bus/windowbus.h"
#include "platform/desktop/hotkeys.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "tests/support/programrunner.h"
#include "tests/support/requestroutes.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <functional>
#include <memory>

using namespace recorder;
using testsupport::TempWorld;
using testsupport::waitUntil;

namespace {

// One message as a peer saw it: the peer's title, the message's wire name and the two arguments it
// came with. The defaulted == lets a whole log be compared with the expected list in one
// EXPECT_EQ.
struct Received {
    QString title;
    QString message;
    qint64 w;
    qint64 l;
    bool operator==(const Received&) const = default;
};

// A window of this process that notes what it is told (and, for the panel,
// hands it to the panel's handlers in `panel`).
class Peer : public platform::WindowHandler {
public:
    // The OwnedTitle member takes the title as the peer is built, and ok() reports whether that
    // worked. The log and the dispatcher are only pointed to, not owned, so both must outlive the
    // peer.
    Peer(const QString& title, QList<Received>* log, MessageDispatcher* panel = nullptr)
        : title_(title), log_(log), panel_(panel), owned_(title, this) {}
    // Logs before answering, so a message shows in the log even when the dispatcher has no route
    // for it. With a dispatcher the answer is its result, or 0 when it gives none. Without one the
    // answer is a fixed 7.
    qint64 windowMessage(platform::MessageId message, qint64 w, qint64 l) override {
        log_->append({title_, platform::messageWireName(message), w, l});
        if (panel_)
            return panel_->routePanelMessage(message, w, l).value_or(0);
        return 7;
    }
    bool ok() const { return owned_.ok(); }

private:
    QString title_;
    QList<Received>* log_;
    MessageDispatcher* panel_;
    // Declared after log_ and panel_, so both are set before the title is taken and a message that
    // arrives at once finds them. It is also destroyed first.
    platform::OwnedTitle owned_;
};

using testsupport::RequestRoutes;

// Each sender is called twice. With no window of that title it must return false and log nothing.
// With the peer up it must return true, and the peer must log exactly the expected name and
// arguments.
TEST(Senders, ReachThePeerWhenItIsThereAndSkipItOtherwise) {
    TempWorld world;
    const QString capture = QStringLiteral("ScreenCap");
    const QString restorer = QStringLiteral("ScrRestore");
    const QString meter = QStringLiteral("Tuldra");
    const QString panel = QStringLiteral("Tarvo");
    // Senders that need arguments are wrapped in lambdas so that every case fits
    // std::function<bool()>.
    struct Case {
        QString peer;
        std::function<bool()> send;
        Received expected;
    } cases[] = {
        {capture, askCaptureProcessToEnd, {capture, "screen capture message", 100, 0}},
        {capture,
         [] { return sendCaptureProcessCommand(600); },
         {capture, "screen capture message", 600, 500}},
        {capture,
         [] { return sendCaptureProcessCommand(700); },
         {capture, "screen capture message", 700, 500}},
        {capture, sendPacketReadyEnd, {capture, "packet ready", 100, 0}},
        {restorer,
         [] { return tellScreenRestorer(8, 7); },
         {restorer, "screen capture message", 8, 7}},
        {panel, resetLevelMeter, {panel, "update Tarvo", 0, 0}},
        {meter, [] { return tellLevelMeterVolume(40); }, {meter, "Tarvo message", 5, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.message.toStdString() + " to " + c.peer.toStdString());
        QList<Received> log;
        EXPECT_FALSE(c.send()); // nobody there: nothing happens
        {
            // The peer lives only in this block, so each case's first send again finds nobody
            // there.
            Peer peer(c.peer, &log);
            ASSERT_TRUE(peer.ok());
            EXPECT_TRUE(c.send());
            // The message may arrive after send returns, so the loop waits up to 2 s for the log
            // before the peer goes away.
            EXPECT_TRUE(waitUntil([&] { return !log.isEmpty(); }, 2000));
        }
        // Exactly one entry is expected, so a sender that delivered twice fails here.
        EXPECT_EQ(log, QList<Received>{c.expected});
    }
    // No sender may show a message to the user, whether or not its peer was there.
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

// The Scheduler setting is on and a window titled Scheduler already exists, so neither call may
// start a program. The peer must see a single WM_SHOWWINDOW with SW_RESTORE.
TEST(Senders, ARunningSchedulerIsRestoredNotStartedAgain) {
    TempWorld world;
    QList<Received> log;
    Peer scheduler(QStringLiteral("Scheduler"), &log);
    ASSERT_TRUE(scheduler.ok());
    settings().Scheduler = 1;
    facts().RequestedFile = QStringLiteral("before");
    // This program's folder holds no scheduler, so a start would be reported.
    startSchedulerAtStartup();
    openSchedulerNow(QStringLiteral("Evening news"));
    // The setting is turned back off once the two calls have run.
    settings().Scheduler = 0;
    EXPECT_TRUE(world.shownMessages().isEmpty());
    // RequestedFile keeps its earlier value, so the title given to openSchedulerNow is not stored
    // there.
    EXPECT_EQ(facts().RequestedFile, QStringLiteral("before"));
    EXPECT_EQ(log, (QList<Received>{{QStringLiteral("Scheduler"), QStringLiteral("WM_SHOWWINDOW"),
                                     platform::SW_RESTORE, 0}}));
}

// Real key presses are sent through xdotool. A registered combination must reach the dispatcher as
// one request: id 0 or 1, then the packed modifier and key.
TEST(PanelHotKeys, CtrlF12AndCtrlF11ReachThePanelAsRecordAndPauseRequests) {
    TempWorld world;
    QList<Received> log;
    RequestRoutes routes;
    MessageDispatcher messages(routes);
    // A reference into the routes the dispatcher fills, so clearing it here resets what the
    // dispatcher records.
    QList<std::pair<qint64, qint64>>& requests = routes.requests;
    Peer panel(QStringLiteral("Tarvo"), &log, &messages);
    ASSERT_TRUE(panel.ok());
    // The keys are registered only after the panel peer exists, so the first press has somewhere
    // to go.
    ASSERT_TRUE(registerPanelHotKeys());

    struct Case {
        const char* keys;
        // nullopt means the key must produce no request at all.
        std::optional<std::pair<qint64, qint64>> request;
    } cases[] = {
        {"ctrl+F12", std::pair<qint64, qint64>{0, platform::hotKeyLParam(platform::MOD_CONTROL,
                                                                         platform::VK_F12)}},
        {"ctrl+F11", std::pair<qint64, qint64>{1, platform::hotKeyLParam(platform::MOD_CONTROL,
                                                                         platform::VK_F11)}},
        {"ctrl+F10", std::nullopt},
        {"F12", std::nullopt},
        {"ctrl+shift+F12", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        requests.clear();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QLatin1String(c.keys)}),
                  0);
        if (c.request) {
            ASSERT_TRUE(waitUntil([&] { return !requests.isEmpty(); }, 3000));
            EXPECT_EQ(requests, (QList<std::pair<qint64, qint64>>{*c.request}));
        } else {
            // A key that must not arrive gets 300 ms to turn up anyway before the empty check. The
            // wait's own result is ignored.
            waitUntil([&] { return !requests.isEmpty(); }, 300);
            EXPECT_TRUE(requests.isEmpty());
        }
    }
    // Ids other than 0 and 1 are ignored.
    requests.clear();
    // onHotKey is called directly, to check ids that no key press can produce.
    onHotKey(5, 0);
    EXPECT_TRUE(requests.isEmpty());

    unregisterPanelHotKeys();
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("key"), QStringLiteral("ctrl+F12")}),
              0);
    // After unregistering, the same Ctrl+F12 must no longer reach the panel.
    waitUntil([&] { return !requests.isEmpty(); }, 300);
    EXPECT_TRUE(requests.isEmpty());
}

} // namespace
