// The file holds what was on the screen between the user's two presses: the
// capture area shows the wall clock, and the first and the last frame of the
// recording read back the moments of the start and the stop request, for
// each way of asking; a time limit ends the file at the limit in every
// format.

#include "platform/bus/windowbus.h"
#include "platform/core/codepage.h"
#include "platform/desktop/x11desktop.h"
#include "tests/support/clockface.h"
#include "tests/support/clockwindow.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

using namespace testsupport;

namespace {

// The capture area the running recorder is given.
const QRect kArea(200, 120, 640, 360);
// How far a loaded machine may be behind a request; the benchmark gives the
// real figure.
constexpr qint64 kMarginMs = 500;

enum class Press { BusMessage, HotKey, PanelButton };

struct RequestCase {
    const char* name;
    Press press;
    int protocol;
};

// The panel's Record button, in the panel's client area.
const QPoint kRecordButton(26, 164);

void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

QRect panelRect() {
    platform::X11Desktop desktop;
    for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
        if (w.title == RunningRecorder::kPanel && w.viewable && !w.hidden)
            return w.frame;
    return {};
}

void press(RunningRecorder& r, Press how) {
    switch (how) {
    case Press::BusMessage:
        r.recordKey();
        break;
    case Press::HotKey:
        xdotool({"key", "ctrl+F12"});
        break;
    case Press::PanelButton: {
        const QPoint at = panelRect().topLeft() + kRecordButton;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        break;
    }
    }
}

QString newRecording(const RunningRecorder& r, const QStringList& before) {
    QStringList made = r.recordings();
    for (const QString& old : before)
        made.removeAll(old);
    return made.size() == 1 ? r.recordingFolder() + u'/' + made.first() : QString();
}

bool stoppedOnce(const RunningRecorder& r, int before) {
    return r.statusLines().filter(QRegularExpression("^Recording Stopped: ")).size() > before;
}

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestTiming : public ::testing::TestWithParam<RequestCase> {};

} // namespace

TEST_P(RequestTiming, TheFileHoldsWhatWasShownBetweenThePresses) {
    const RequestCase& c = GetParam();
    // The hot keys are heard while the panel hides during recordings.
    RunningRecorder r({{"Protocol: ", QString::number(c.protocol)},
                       {"Hide: ", c.press == Press::HotKey ? "1" : "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    ClockFaceWindow clock(kArea);
    ASSERT_TRUE(clock.waitReady());
    const QStringList before = r.recordings();

    const qint64 startAt = wallClockMs();
    press(r, c.press);
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
        << r.world.shownMessages().join('|').toStdString();
    waitUntil([] { return false; }, 3000);
    const qint64 stopAt = wallClockMs();
    press(r, c.press);
    ASSERT_TRUE(waitUntil([&] { return stoppedOnce(r, 0); }, 20000))
        << r.trace().right(2000).toStdString();

    const QString file = newRecording(r, before);
    ASSERT_FALSE(file.isEmpty()) << r.recordings().join('|').toStdString();
    const ClockSpan span = readClockSpan(file, startAt);
    ASSERT_TRUE(span.firstMs && span.lastMs) << span.frames << " frames in " << file.toStdString();
    const qint64 first = *span.firstMs - startAt;
    const qint64 last = *span.lastMs - stopAt;
    RecordProperty("first_frame_ms", int(first));
    RecordProperty("last_frame_ms", int(last));
    EXPECT_GE(first, 0) << "the file starts before the start request";
    EXPECT_LE(first, kMarginMs) << "the first moments after the start request are lost";
    EXPECT_GE(last, 0) << "the last moment before the stop request is lost";
    EXPECT_LE(last, kMarginMs) << "the file goes on after the stop request";

    // The sound starts and ends with the picture.
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok && p.video() && p.audio()) << p.error.toStdString();
    const StreamInfo& video = *p.video();
    const StreamInfo& audio = *p.audio();
    RecordProperty("audio_start_ms", int((audio.startTime - video.startTime) * 1000));
    EXPECT_NEAR(audio.startTime, video.startTime, 0.1);
    if (audio.duration > 0 && video.duration > 0) {
        RecordProperty(
            "audio_end_ms",
            int((audio.startTime + audio.duration - video.startTime - video.duration) * 1000));
        EXPECT_NEAR(audio.startTime + audio.duration, video.startTime + video.duration, 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, RequestTiming,
    ::testing::Values(RequestCase{"BusMessageMpeg2", Press::BusMessage, 0},
                      RequestCase{"HotKeyMp4", Press::HotKey, 7},
                      RequestCase{"PanelButtonWindowsMedia", Press::PanelButton, 1},
                      RequestCase{"BusMessageAvi", Press::BusMessage, 4}),
    [](const ::testing::TestParamInfo<RequestCase>& p) { return std::string(p.param.name); });

// Nothing shown between the pause request and the resume request is in the
// file: its frames jump from the moment of the one to the moment of the
// other.
TEST(RequestTimingPause, NothingBetweenPauseAndResumeIsKept) {
    RunningRecorder r({{"Protocol: ", "0"}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    ClockFaceWindow clock(kArea);
    ASSERT_TRUE(clock.waitReady());
    const QStringList before = r.recordings();
    const qint64 startAt = wallClockMs();
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000));
    waitUntil([] { return false; }, 1500);
    const qint64 pauseAt = wallClockMs();
    r.pauseKey();
    ASSERT_TRUE(waitUntil([&] { return r.trace().contains("Recording paused"); }, 10000));
    waitUntil([] { return false; }, 2000);
    const qint64 resumeAt = wallClockMs();
    r.pauseKey();
    ASSERT_TRUE(waitUntil([&] { return r.trace().contains("Recording resumed"); }, 10000));
    waitUntil([] { return false; }, 1500);
    r.recordKey();
    ASSERT_TRUE(waitUntil([&] { return stoppedOnce(r, 0); }, 20000));

    const QString file = newRecording(r, before);
    ASSERT_FALSE(file.isEmpty());
    const std::vector<std::optional<qint64>> clocks = readClockFrames(file, startAt);
    ASSERT_GT(clocks.size(), 40u);
    // The longest step from one frame's clock to the next is the pause.
    std::size_t gap = 0;
    qint64 longest = -1;
    for (std::size_t i = 0; i + 1 < clocks.size(); ++i) {
        ASSERT_TRUE(clocks[i] && clocks[i + 1]) << "frame " << i << " shows no clock";
        if (*clocks[i + 1] - *clocks[i] > longest) {
            longest = *clocks[i + 1] - *clocks[i];
            gap = i;
        }
    }
    const qint64 lastBefore = *clocks[gap] - pauseAt;
    const qint64 firstAfter = *clocks[gap + 1] - resumeAt;
    RecordProperty("last_before_pause_ms", int(lastBefore));
    RecordProperty("first_after_resume_ms", int(firstAfter));
    EXPECT_GE(lastBefore, -kMarginMs) << "the moments before the pause are lost";
    EXPECT_LE(lastBefore, kMarginMs) << "the file goes on after the pause request";
    EXPECT_GE(firstAfter, 0) << "the file holds what was shown while paused";
    EXPECT_LE(firstAfter, kMarginMs) << "the moments after the resume are lost";
}

namespace {

struct LimitCase {
    int protocol;
    const char* extension;
    const char* codec; // VideoCodec for format 6
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << "format " << c.protocol;
}

class TimeLimit : public ::testing::TestWithParam<LimitCase> {};

} // namespace

// A scheduled recording of three seconds is three seconds long, to the
// frame, in every format.
TEST_P(TimeLimit, AScheduledRecordingIsAsLongAsItsLimit) {
    const LimitCase& c = GetParam();
    // The command saves the recorder's settings: the format is set beforehand.
    RunningRecorder r(
        {{"Protocol: ", QString::number(c.protocol)}, {"Video Codec: ", QLatin1String(c.codec)}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    ClockFaceWindow clock(kArea);
    ASSERT_TRUE(clock.waitReady());
    constexpr int kSeconds = 3;
    const qint64 startAt = wallClockMs();
    const QString command = QStringLiteral("limit pos: %1,%2,%3,%4 url:  pro:  sec: %5")
                                .arg(kArea.left())
                                .arg(kArea.top())
                                .arg(kArea.left() + kArea.width())
                                .arg(kArea.top() + kArea.height())
                                .arg(kSeconds);
    platform::sendCopyData(RunningRecorder::kFrame, 707, platform::toUtf16Le(command, true));
    ASSERT_TRUE(waitUntil([&] { return stoppedOnce(r, 0); }, 30000))
        << r.trace().right(2000).toStdString();
    const QString file = r.recordingFolder() + QStringLiteral("/limit") + c.extension;
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok && p.video()) << p.error.toStdString();
    const double frame = 1.0 / p.video()->frameRate;
    const ClockSpan span = readClockSpan(file, startAt);
    ASSERT_TRUE(span.firstMs && span.lastMs) << span.frames << " frames";
    // From the start of the first frame to the end of the last.
    const double shown = (*span.lastMs - *span.firstMs) / 1000.0 + frame;
    RecordProperty("shown_ms", int(shown * 1000));
    // The clock window paints its time a little after the moment it shows:
    // on a loaded machine (the suite runs two desktops at once) a frame may
    // carry a clock up to about a frame old at either end.
    EXPECT_NEAR(shown, kSeconds, frame * 2.5) << "frames at " << frame;
    // The file's frames, not only the clock they show. The rate keeper holds
    // a late first picture from the start of the recording: on a machine
    // busy building while two desktops record, the first screen copy came
    // 120 ms late (three frames held). A limit cut a second early or late
    // is far outside this.
    EXPECT_NEAR(span.frames * frame, kSeconds, frame * 4);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, TimeLimit,
                         ::testing::Values(LimitCase{0, ".mpg", ""}, LimitCase{1, ".wmv", ""},
                                           LimitCase{2, ".dvd.mpg", ""}, LimitCase{3, ".wmv", ""},
                                           LimitCase{4, ".avi", ""}, LimitCase{5, ".avi", ""},
                                           LimitCase{6, ".avi", "Motion JPEG Video Codec"},
                                           LimitCase{7, ".mp4", ""}, LimitCase{8, ".mpg", ""}),
                         [](const ::testing::TestParamInfo<LimitCase>& p) {
                             return "Protocol" + std::to_string(p.param.protocol);
                         });
