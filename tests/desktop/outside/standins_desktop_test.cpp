// The small outside programs: found by title, told things, ending on time.

#include "platform/bus/windowbus.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace testsupport;

namespace {

// Stands in for the recorder's frame while a test runs.
struct FakeRecorder : platform::WindowHandler {
    // Answers 0 to every message. It only needs to hold the frame's title.
    qint64 windowMessage(platform::MessageId, qint64, qint64) override { return 0; }
};

// Output of "pactl list sink-inputs". It is empty if pactl prints nothing within 5 s.
QString sinkInputs() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(5000);
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

// Hushel must open a window titled Silence and appear among the sink inputs while the frame title
// is held. It must end with exit code 0 once that title is given up.
TEST(OutsideStandIns, SilencePlaysWhileTheRecorderRuns) {
    TempWorld world;
    FakeRecorder handler;
    // Held through a unique_ptr so that the title can be given up partway through the test.
    auto frame = std::make_unique<platform::OwnedTitle>(QStringLiteral("Pellora Video"), &handler);
    ASSERT_TRUE(frame->ok());
    ProgramRunner silence(QStringLiteral("Hushel"), {}, world);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Silence")); }, 10000));
    EXPECT_TRUE(waitUntil([] { return sinkInputs().contains(QStringLiteral("Hushel")); }, 5000));

    // A second copy leaves the first alone.
    ProgramRunner second(QStringLiteral("Hushel"), {}, world);
    // The second copy must exit 0 by itself within 10 s while the first keeps running.
    EXPECT_EQ(second.waitForExit(10000), 0);
    EXPECT_TRUE(silence.running());

    // Giving up the frame title is what must end the first copy.
    frame.reset();
    EXPECT_EQ(silence.waitForExit(5000), 0);
    EXPECT_FALSE(platform::findWindow(QStringLiteral("Silence")));
}

// Rekovo must log each screen capture message's two arguments to trace.log in the order received,
// and answer each with 1. WM_CLOSE must then end it with code 0.
TEST(OutsideStandIns, ScreenRestorerFollowsTheRecordingState) {
    TempWorld world;
    FakeRecorder handler;
    platform::OwnedTitle frame(QStringLiteral("Pellora Video"), &handler);
    ProgramRunner restorer(QStringLiteral("Rekovo"),
                           {QStringLiteral("-w"), QStringLiteral("Pellora Video"),
                            QStringLiteral("-f"), QStringLiteral("/tmp/none.wmv"),
                            QStringLiteral("-p"), QStringLiteral("tarvo"), QStringLiteral("-d"),
                            QStringLiteral("0")},
                           world);
    ASSERT_TRUE(
        waitUntil([] { return platform::findWindow(QStringLiteral("ScrRestore")); }, 10000));
    // Registering the name gives the message id that the restorer answers to.
    const platform::MessageId message =
        platform::registerWindowMessage(QStringLiteral("screen capture message"));
    EXPECT_EQ(platform::sendMessage(QStringLiteral("ScrRestore"), message, 8, 7), 1);
    EXPECT_EQ(platform::sendMessage(QStringLiteral("ScrRestore"), message, 7, 8), 1);
    EXPECT_EQ(platform::sendMessage(QStringLiteral("ScrRestore"), message, 7, 7), 1);
    // Read only after all three sends have returned. The three lines must appear one after
    // another.
    const QString trace =
        QString::fromUtf8(TempWorld::readFile(world.root() + QStringLiteral("/trace.log")));
    EXPECT_TRUE(trace.contains(
        QStringLiteral("Rekovo: state 8, 7\nRekovo: state 7, 8\nRekovo: state 7, 7\n")))
        << trace.toStdString();
    EXPECT_TRUE(platform::postMessage(QStringLiteral("ScrRestore"), platform::WM_CLOSE, 0, 0));
    EXPECT_EQ(restorer.waitForExit(5000), 0);
}

} // namespace
