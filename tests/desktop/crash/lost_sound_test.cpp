// The sound output a recording listens to goes away in the middle of it.

#include "platform/bus/windowbus.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>

using namespace testsupport;

namespace {

QString pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A null output of the test's own, made the default while the test runs.
class TestSpeakers {
public:
    TestSpeakers() {
        previous_ = pactl({QStringLiteral("get-default-sink")});
        module_ = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=lost_speakers"),
                         QStringLiteral("sink_properties=device.description=Lost")});
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("lost_speakers")});
    }
    ~TestSpeakers() {
        unplug();
        if (!previous_.isEmpty())
            pactl({QStringLiteral("set-default-sink"), previous_});
    }
    bool loaded() const { return !module_.isEmpty(); }
    void unplug() {
        if (loaded())
            pactl({QStringLiteral("unload-module"), module_});
        module_.clear();
    }

private:
    QString previous_, module_;
};

// The longest answer of the panel to a message over `milliseconds`; -1 when
// one was not delivered.
qint64 slowestAnswer(int milliseconds) {
    qint64 slowest = 0;
    QElapsedTimer span;
    span.start();
    while (span.elapsed() < milliseconds) {
        QElapsedTimer one;
        one.start();
        bool delivered = false;
        platform::sendMessage(RunningRecorder::kPanel,
                              platform::registerWindowMessage("Panel ping"), 0, 0, &delivered);
        if (!delivered)
            return -1;
        slowest = std::max(slowest, one.elapsed());
        waitUntil([] { return false; }, 50);
    }
    return slowest;
}

// Starts a recording, unplugs the test speakers four seconds in and checks
// that the panel keeps answering at once for three seconds after.
void recordThenUnplug(RunningRecorder& r, TestSpeakers& speakers) {
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
        << r.world.shownMessages().join('|').toStdString();
    waitSeconds(4);
    speakers.unplug();
    const qint64 slowest = slowestAnswer(3000);
    EXPECT_GE(slowest, 0) << "the panel is gone";
    EXPECT_LT(slowest, 1000) << "longest answer after the device went away, ms";
    ::testing::Test::RecordProperty("slowest_answer_ms", int(slowest));
}

} // namespace

// The output whose sound is recorded is unloaded in the middle of a
// recording: the recording goes on with the next default output, the panel
// keeps answering at once, and the stop request finishes a file that plays.
TEST(LostSoundDevice, TheRecordingGoesOnAndTheStopFinishesTheFile) {
    TestSpeakers speakers;
    ASSERT_TRUE(speakers.loaded());
    RunningRecorder r({{"Protocol: ", "7"}, {"Audio Source: ", "VarAru5"}, {"Spekto: ", "1"}});
    recordThenUnplug(r, speakers);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(r.world.shownMessages().join('|').contains("The recording stopped"))
        << r.world.shownMessages().join('|').toStdString();
    r.recordKey();
    ASSERT_TRUE(
        waitUntil([&] { return r.statusLines().join('|').contains("Recording Stopped: "); }, 30000))
        << "the stop request finishes the file; the trace ends:\n"
        << r.trace().right(2000).toStdString();
    const QStringList files = r.recordings();
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    const QString file = r.recordingFolder() + u'/' + files.first();
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_TRUE(p.video() && p.audio());
    EXPECT_GT(p.duration, 6);
    const DecodeResult d = decodeFile(file);
    EXPECT_TRUE(d.ok) << d.errors.toStdString();
}

// A recording of a named sound source whose device is unloaded: it must not
// go on with some other sound, so it ends with the error message; the panel
// keeps answering and what was written plays.
TEST(LostSoundDevice, ANamedSourceThatGoesAwayEndsTheRecording) {
    TestSpeakers speakers;
    ASSERT_TRUE(speakers.loaded());
    RunningRecorder r({{"Protocol: ", "7"},
                       {"Audio Source: ", "Monitor of Lost"},
                       {"Audio Output: ", "Capture"},
                       {"Spekto: ", "0"}});
    recordThenUnplug(r, speakers);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil(
        [&] {
            return r.world.shownMessages().join('|').contains(
                "The recording stopped because of an error");
        },
        20000))
        << r.world.shownMessages().join('|').toStdString();
    const QStringList files = r.recordings();
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    const DecodeResult d = decodeFile(r.recordingFolder() + u'/' + files.first());
    EXPECT_TRUE(d.ok) << d.errors.toStdString();
    EXPECT_GT(d.videoSeconds, 3);
}
