// The panel's hot keys on a Wayland desktop. The test desktop has no global
// shortcuts in its portal: the user is told once, however often the hot
// keys are registered, that they are not available and what works instead,
// and the record/stop message still reaches the panel. A desktop whose
// portal has them (a fake one here) delivers their presses to the panel as
// the X grabs' presses are. Run inside scripts/with-desktop --wayland.
#include "recorder/core/desktopnotes.h"
#include "recorder/core/messages.h"
#include "recorder/panel/windows/messagewiring.h"

#include "platform/bus/windowbus.h"
#include "platform/capture/capturebackend.h"
#include "platform/desktop/hotkeys.h"
#include "recorder/core/trace.h"
#include "tests/support/fakeportal.h"
#include "tests/support/programrunner.h"
#include "tests/support/requestroutes.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <utility>

using namespace recorder;
using testsupport::waitUntil;

namespace {

using Request = std::pair<qint64, qint64>;

using testsupport::RequestRoutes;

// The panel "Tarvo" of this process, handing its messages to the handlers.
class Panel : public platform::WindowHandler {
public:
    Panel() : messages_(routes), owned_(QStringLiteral("Tarvo"), this) {}
    qint64 windowMessage(platform::MessageId message, qint64 w, qint64 l) override {
        return messages_.routePanelMessage(message, w, l).value_or(0);
    }
    bool ok() const { return owned_.ok(); }
    RequestRoutes routes;

private:
    MessageDispatcher messages_;
    platform::OwnedTitle owned_;
};

// The trace lines and the notes shown while it lives.
class Watch {
public:
    Watch() {
        desktopNotes().reset();
        desktopNotes().setShow(
            [this](const QString& latest, const QStringList&) { shown << latest; });
        setDebugTraceSink([this](const QString& line) {
            QMutexLocker lock(&mutex_);
            traces_ << line;
        });
    }
    ~Watch() {
        setDebugTraceSink(nullptr);
        desktopNotes().setShow(nullptr);
        desktopNotes().reset();
    }
    // How many trace lines so far contain `part`.
    int traced(const QString& part) const {
        QMutexLocker lock(&mutex_);
        int n = 0;
        for (const QString& line : traces_)
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    QStringList shown;

private:
    mutable QMutex mutex_;
    QStringList traces_;
};

const qint64 kStopLParam = platform::hotKeyLParam(platform::MOD_CONTROL, platform::VK_F12);
const qint64 kPauseLParam = platform::hotKeyLParam(platform::MOD_CONTROL, platform::VK_F11);

class WaylandHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::capture::currentSessionKind(), platform::capture::SessionKind::Wayland)
            << "needs the Wayland test desktop (scripts/with-desktop --wayland)";
        ASSERT_TRUE(panel.ok());
    }
    void TearDown() override { unregisterPanelHotKeys(); }

    testsupport::TempWorld world;
    Panel panel;
    Watch watch;
};

TEST_F(WaylandHotKeys, WithoutTheDesktopsShortcutsTheUserIsToldOnceAndTheMessageStillWorks) {
    const QString unavailable = QStringLiteral("global shortcuts unavailable");
    // The X grabs are made on the desktop's X server all the same.
    EXPECT_TRUE(registerPanelHotKeys());
    ASSERT_TRUE(waitUntil([&] { return watch.traced(unavailable) == 1; }, 15000));
    EXPECT_EQ(watch.shown, QStringList{hotKeysNote(false)});
    EXPECT_EQ(desktopNotes().notes(), QStringList{hotKeysNote(false)});

    // Registered again (the panel's hide setting changed): asked again, told
    // no more.
    unregisterPanelHotKeys();
    EXPECT_TRUE(registerPanelHotKeys());
    ASSERT_TRUE(waitUntil([&] { return watch.traced(unavailable) == 2; }, 15000));
    EXPECT_EQ(watch.shown, QStringList{hotKeysNote(false)});

    // What the note says works: the record/stop message to the panel.
    const QString tarvo = QStringLiteral("Tarvo");
    platform::sendMessage(tarvo, messages().RecordStop, 0, kStopLParam);
    ASSERT_TRUE(waitUntil([&] { return !panel.routes.requests.isEmpty(); }, 5000));
    EXPECT_EQ(panel.routes.requests, (QList<Request>{{0, kStopLParam}}));
}

TEST_F(WaylandHotKeys, TheDesktopsShortcutsReachThePanelAsTheGrabsPressesDo) {
    testsupport::FakePortal portal(testsupport::FakePortalAnswers{});
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    // The desktop's portal is looked for on the session bus: the fake's,
    // until the session there has been made.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", portal.address().toUtf8());
    registerPanelHotKeys();
    const bool made = waitUntil([&] { return portal.sessionsCreated() == 1; }, 15000);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    ASSERT_TRUE(made);
    ASSERT_TRUE(
        waitUntil([&] { return watch.traced(QStringLiteral("shortcuts bound")) == 1; }, 15000));
    EXPECT_EQ(portal.lastBinding(), (QList<testsupport::FakePortalShortcut>{
                                        {"record-stop", "Start or stop a recording", "CTRL+F12"},
                                        {"pause", "Pause or resume the recording", "CTRL+F11"},
                                    }));
    EXPECT_TRUE(watch.shown.isEmpty());

    portal.activate(QStringLiteral("record-stop"));
    portal.activate(QStringLiteral("pause"));
    ASSERT_TRUE(waitUntil([&] { return panel.routes.requests.size() == 2; }, 5000));
    EXPECT_EQ(panel.routes.requests, (QList<Request>{{0, kStopLParam}, {1, kPauseLParam}}));

    // Bound by the desktop, they are not grabbed besides: registering again
    // binds nothing more and grabs nothing.
    EXPECT_TRUE(registerPanelHotKeys());
    EXPECT_EQ(portal.binds(), 1);
    platform::HotKeys mine([](int, qint64) {});
    EXPECT_TRUE(mine.registerHotKey(0, platform::MOD_CONTROL, platform::VK_F12));

    unregisterPanelHotKeys();
    EXPECT_EQ(portal.sessionsClosed(), 1);
}

} // namespace
