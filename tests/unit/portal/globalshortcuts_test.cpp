// Global hot keys through the desktop's GlobalShortcuts portal, against a
// fake portal on a private bus: each hot key bound with its id, description
// and wished-for keys; a press delivered to the handler (and another
// session's press not); each way the desktop can refuse or fail reported as
// such with no press ever delivered; the session closed when the object
// goes, also while the desktop still has the binding open.
#include "platform/desktop/globalshortcuts.h"
#include "platform/desktop/hotkeys.h"
#include "tests/support/fakeportal.h"
#include "tests/support/programrunner.h"

#include <gtest/gtest.h>

#include <optional>

using platform::GlobalShortcut;
using platform::GlobalShortcuts;
using testsupport::FakePortal;
using testsupport::FakePortalAnswers;
using testsupport::FakePortalShortcut;
using testsupport::waitUntil;

namespace testsupport {
void PrintTo(const FakePortalShortcut& s, std::ostream* os) {
    *os << s.id.toStdString() << " \"" << s.description.toStdString() << "\" "
        << s.trigger.toStdString();
}
} // namespace testsupport

namespace platform {
void PrintTo(GlobalShortcuts::Outcome o, std::ostream* os) {
    *os << globalShortcutsOutcomeName(o).toStdString();
}
} // namespace platform

namespace {

TEST(ShortcutTrigger, SpellsHotKeysInThePortalsSyntax) {
    const struct {
        unsigned modifiers;
        unsigned key;
        const char* trigger;
    } cases[] = {
        {platform::MOD_CONTROL, platform::VK_F12, "CTRL+F12"},
        {platform::MOD_CONTROL, platform::VK_F11, "CTRL+F11"},
        {platform::MOD_SHIFT, platform::VK_F1 + 23, "SHIFT+F24"},
        {platform::MOD_WIN | platform::MOD_SHIFT | platform::MOD_ALT | platform::MOD_CONTROL, 'A',
         "CTRL+ALT+SHIFT+LOGO+a"},
        {0, '7', "7"},
        {platform::MOD_ALT, 'Z', "ALT+z"},
        // Keys without a name there.
        {platform::MOD_CONTROL, platform::VK_F1 + 24, ""},
        {platform::MOD_CONTROL, ' ', ""},
        {platform::MOD_CONTROL, 'a', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        EXPECT_EQ(platform::shortcutTrigger(c.modifiers, c.key), QLatin1String(c.trigger));
    }
}

const QList<GlobalShortcut> kShortcuts{
    {"record-stop", "Start or stop a recording", "CTRL+F12"},
    {"pause", "Pause or resume the recording", ""},
};

// A GlobalShortcuts on the fake portal's bus, with what it reported.
struct Client {
    explicit Client(const FakePortal& portal, int bindMs = 10000) {
        GlobalShortcuts::Options options;
        options.busAddress = portal.address();
        options.callMs = 5000;
        options.bindMs = bindMs;
        shortcuts = std::make_unique<GlobalShortcuts>(
            kShortcuts, [this](const QString& id) { presses << id; },
            [this](GlobalShortcuts::Outcome o, const QString& d) {
                ++finishedCount;
                outcome = o;
                detail = d;
            },
            options);
    }
    bool waitFinished() {
        return waitUntil([this] { return outcome.has_value(); }, 15000);
    }

    std::unique_ptr<GlobalShortcuts> shortcuts;
    QStringList presses;
    std::optional<GlobalShortcuts::Outcome> outcome;
    QString detail;
    int finishedCount = 0;
};

TEST(GlobalShortcuts, BindsEachHotKeyAndHandsOnItsPresses) {
    FakePortal portal(FakePortalAnswers{});
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    Client client(portal);
    ASSERT_TRUE(client.waitFinished());
    EXPECT_EQ(*client.outcome, GlobalShortcuts::Outcome::Bound) << client.detail.toStdString();
    EXPECT_EQ(portal.sessionsCreated(), 1);
    EXPECT_EQ(portal.binds(), 1);
    // The wished-for keys go only where there are some.
    EXPECT_EQ(portal.lastBinding(), (QList<FakePortalShortcut>{
                                        {"record-stop", "Start or stop a recording", "CTRL+F12"},
                                        {"pause", "Pause or resume the recording", ""},
                                    }));

    portal.activate(QStringLiteral("pause"));
    portal.activate(QStringLiteral("record-stop"));
    ASSERT_TRUE(waitUntil([&] { return client.presses.size() == 2; }, 5000));
    EXPECT_EQ(client.presses, (QStringList{"pause", "record-stop"}));

    // Another program's session presses nothing here; a later press of ours
    // still comes, after it.
    portal.activate(QStringLiteral("pause"),
                    QStringLiteral("/org/freedesktop/portal/desktop/session/1_99/other"));
    portal.activate(QStringLiteral("record-stop"));
    ASSERT_TRUE(waitUntil([&] { return client.presses.size() >= 3; }, 5000));
    EXPECT_EQ(client.presses, (QStringList{"pause", "record-stop", "record-stop"}));
    EXPECT_EQ(client.finishedCount, 1);

    client.shortcuts.reset();
    EXPECT_EQ(portal.sessionsClosed(), 1);
}

TEST(GlobalShortcuts, ADesktopThatCannotOrWillNotBindIsReportedAsSuch) {
    const struct {
        const char* name;
        bool serve;
        bool shortcutsInterface;
        std::uint32_t bindResponse;
        GlobalShortcuts::Outcome outcome;
        int sessions; // made (and closed when the object goes)
    } cases[] = {
        {"no portal on the bus", false, true, 0, GlobalShortcuts::Outcome::Unavailable, 0},
        {"a portal without global shortcuts", true, false, 0, GlobalShortcuts::Outcome::Unavailable,
         0},
        {"the user said no", true, true, 1, GlobalShortcuts::Outcome::Refused, 1},
        {"the desktop failed", true, true, 2, GlobalShortcuts::Outcome::Failed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePortalAnswers answers;
        answers.globalShortcuts = c.shortcutsInterface;
        answers.bindResponse = c.bindResponse;
        FakePortal portal(answers, c.serve);
        ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
        Client client(portal);
        ASSERT_TRUE(client.waitFinished());
        EXPECT_EQ(*client.outcome, c.outcome) << client.detail.toStdString();
        EXPECT_FALSE(client.detail.isEmpty());
        EXPECT_EQ(portal.sessionsCreated(), c.sessions);
        if (c.sessions) {
            // A press the desktop sends anyway is not one of ours.
            portal.activate(QStringLiteral("record-stop"));
            waitUntil([&] { return !client.presses.isEmpty(); }, 300);
        }
        client.shortcuts.reset();
        EXPECT_TRUE(client.presses.isEmpty());
        EXPECT_EQ(client.finishedCount, 1);
        EXPECT_EQ(portal.sessionsClosed(), c.sessions);
    }
}

TEST(GlobalShortcuts, GoingWhileTheDesktopStillAsksEndsAtOnceAndClosesTheSession) {
    FakePortalAnswers answers;
    answers.answerBind = false;
    FakePortal portal(answers);
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    // Far longer than the test may take: only giving up ends the wait.
    Client client(portal, 3600 * 1000);
    ASSERT_TRUE(waitUntil([&] { return portal.binds() == 1; }, 10000));
    client.shortcuts.reset();
    EXPECT_EQ(client.finishedCount, 0);
    EXPECT_EQ(portal.sessionsClosed(), 1);
}

} // namespace
