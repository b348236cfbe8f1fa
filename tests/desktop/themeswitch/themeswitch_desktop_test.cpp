// tembas started with the recorder's command line, reporting to a recorder
// window owned by this test, on a desktop with and without a compositing
// manager.

#include "recorder/core/messagesenders.h"

#include "platform/bus/windowbus.h"
#include "platform/core/programs.h"
#include "platform/desktop/compositor.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <memory>

using namespace testsupport;

namespace {

const QString kRecorder = QStringLiteral("Pellora Video");

// The recorder's frame, noting what it is told.
class FakeRecorder : public platform::WindowHandler {
public:
    FakeRecorder() : owned_(kRecorder, this) {}
    qint64 windowMessage(platform::MessageId message, qint64 w, qint64 l) override {
        received.append(
            QStringLiteral("%1 %2,%3").arg(platform::messageWireName(message)).arg(w).arg(l));
        return 1;
    }
    bool ok() const { return owned_.ok(); }
    QStringList received;

private:
    platform::OwnedTitle owned_;
};

// A compositing manager for as long as it lives.
class Compositor {
public:
    Compositor() {
        process_.start(QStringLiteral("xcompmgr"), QStringList{});
        running_ = process_.waitForStarted(5000) &&
                   waitUntil([] { return platform::compositionEnabled(); }, 5000);
    }
    ~Compositor() {
        process_.terminate();
        process_.waitForFinished(5000);
        waitUntil([] { return !platform::compositionEnabled(); }, 5000);
    }
    bool running() const { return running_; }

private:
    QProcess process_;
    bool running_ = false;
};

// The exit code of a program that has ended (-1 when it crashed). The
// recorder window of this test must keep answering while the switcher runs,
// so the tests wait with waitUntil, never blocking.
int exitCode(ProgramRunner& program) {
    QProcess& p = program.process();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList argumentsFor(recorder::ThemeJob job) {
    return platform::splitArgumentLine(recorder::themeSwitcherArgumentLine(job));
}

TEST(ThemeSwitcher, BackgroundModeCheckReportsComposition) {
    const QString question = QStringLiteral(
        "Background mode cannot be setup!\\n\\nRight click your desktop then click Personalize and "
        "select a Windows Aero theme.\\n\\nWoud you like to test the Background mode again ?");
    struct Case {
        bool compositor;
        QStringList answers;
        QStringList received;
        QStringList messages;
    } cases[] = {
        {true, {}, {"screen capture message 1,3"}, {}},
        {false, {"no"}, {"screen capture message 1,2", "screen capture message 1,1"}, {question}},
    };
    ASSERT_FALSE(platform::compositionEnabled()) << "the test desktop runs a compositor already";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compositor ? "with a compositing manager" : "without");
        TempWorld world;
        world.answer(c.answers);
        std::unique_ptr<Compositor> compositor;
        if (c.compositor) {
            compositor = std::make_unique<Compositor>();
            ASSERT_TRUE(compositor->running());
        }
        FakeRecorder recorder;
        ASSERT_TRUE(recorder.ok());
        ProgramRunner switcher(QStringLiteral("tembas"),
                               argumentsFor(recorder::ThemeJob::BackgroundModeCheck), world);
        ASSERT_TRUE(waitUntil([&] { return !switcher.running(); }, 10000));
        EXPECT_EQ(exitCode(switcher), 0) << switcher.output().toStdString();
        EXPECT_EQ(recorder.received, c.received);
        EXPECT_EQ(world.shownMessages(), c.messages);
    }
}

TEST(ThemeSwitcher, UnlistedOrMissingTitleDoesNothing) {
    const QStringList cases[] = {
        {"-w", "Tarvo", "-enab", "1"},
        {"-w", "pellora video", "-enab", "1"},
        {"-enab", "1"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        TempWorld world;
        FakeRecorder recorder;
        QElapsedTimer clock;
        clock.start();
        ProgramRunner switcher(QStringLiteral("tembas"), arguments, world);
        // Ended at once, before any timer tick could have run.
        ASSERT_TRUE(waitUntil([&] { return !switcher.running(); }, 5000));
        EXPECT_EQ(exitCode(switcher), 0);
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_TRUE(recorder.received.isEmpty());
        EXPECT_TRUE(world.shownMessages().isEmpty());
    }
}

TEST(ThemeSwitcher, BasicThemeJobLastsAsLongAsTheRecorder) {
    TempWorld world;
    Compositor compositor;
    ASSERT_TRUE(compositor.running());
    auto recorder = std::make_unique<FakeRecorder>();
    ProgramRunner switcher(QStringLiteral("tembas"), argumentsFor(recorder::ThemeJob::BasicTheme),
                           world);
    // Created as "Theme", found as "Sembal".
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Sembal")); }, 5000));
    EXPECT_FALSE(platform::findWindow(QStringLiteral("Theme")));

    // A compositing manager that cannot be switched off stays on, and the
    // trace says so.
    const QString trace = world.root() + QStringLiteral("/trace.log");
    ASSERT_TRUE(waitUntil([&] { return !TempWorld::readFile(trace).isEmpty(); }, 5000));
    EXPECT_TRUE(QString::fromUtf8(TempWorld::readFile(trace))
                    .contains(QStringLiteral("Composition stays on")))
        << TempWorld::readFile(trace).toStdString();
    EXPECT_TRUE(platform::compositionEnabled());
    EXPECT_TRUE(switcher.running());

    // The recorder's window goes away: the switcher follows within a tick.
    QElapsedTimer clock;
    clock.start();
    recorder.reset();
    ASSERT_TRUE(waitUntil([&] { return !switcher.running(); }, 5000));
    EXPECT_LT(clock.elapsed(), 1600);
    EXPECT_EQ(exitCode(switcher), 0);
    EXPECT_TRUE(world.shownMessages().isEmpty());

    // Closed by the recorder: ends at once.
    recorder = std::make_unique<FakeRecorder>();
    ProgramRunner second(QStringLiteral("tembas"), argumentsFor(recorder::ThemeJob::BasicTheme),
                         world);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Sembal")); }, 5000));
    platform::sendMessage(QStringLiteral("Sembal"), platform::WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return !second.running(); }, 1000));
}

} // namespace
