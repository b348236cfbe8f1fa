// The capture process in a headless desktop: it waits for sound, records the
// rectangle, reports to the recorder's frame, pauses, resumes and finishes
// its file when told to end, when the recorder goes, or when it fails.

#include "platform/bus/windowbus.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <memory>

using namespace testsupport;

namespace {

// These are window titles. Recorder owns the windows titled kFrame and kPanel, kPanel is also
// passed to the capture process as -wnd, and start() waits until a window titled kCapture exists
// before a test sends it anything.
const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");
const QString kCapture = QStringLiteral("ScreenCap");

// One message that reached the recorder's windows: its wire name, its two parameters and when it
// arrived on the recorder's clock.
struct Notice {
    QString message;
    qint64 w;
    qint64 l;
    qint64 atMs; // since the fixture started
};

// Stands in for the recorder: its frame notes what the capture process tells
// it, its panel is the window the capture process follows.
class Recorder : public platform::WindowHandler {
public:
    // Both titles get `this` as their handler, so messages to either window end up in
    // windowMessage. The panel sits behind a pointer so closePanel() can remove it while the frame
    // stays.
    Recorder()
        : frame_(kFrame, this), panel_(std::make_unique<platform::OwnedTitle>(kPanel, this)) {
        clock_.start();
    }
    // Every message is appended to notices in the order it arrives, and each one is answered with
    // 1.
    qint64 windowMessage(platform::MessageId message, qint64 w, qint64 l) override {
        notices.append({platform::messageWireName(message), w, l, clock_.elapsed()});
        return 1;
    }
    // Both titles must be held; SetUp asserts this before any capture process starts.
    bool ok() const { return frame_.ok() && panel_->ok(); }
    // Destroying the panel removes the window named by -wnd. FinishesTheFileWhenTheRecorderGoes
    // uses this to make the recorder "go".
    void closePanel() { panel_.reset(); }
    qint64 now() const { return clock_.elapsed(); }

    // The first notice `message` (w, any l) at or after `fromMs`, waited for.
    const Notice* waitFor(const QString& message, qint64 w, int timeoutMs, qint64 fromMs = 0) {
        // The scan runs in arrival order, so the earliest match wins. The assignment inside the
        // condition is always true, so it both records the match and ends the wait. If nothing
        // matches within timeoutMs, the result is nullptr.
        const Notice* found = nullptr;
        waitUntil(
            [&] {
                for (const Notice& n : notices)
                    if (n.message == message && n.w == w && n.atMs >= fromMs)
                        return (found = &n) != nullptr;
                return false;
            },
            timeoutMs);
        return found;
    }
    // Unlike waitFor this does not wait and has no time bound: it only checks the notices received
    // so far.
    bool told(const QString& message, qint64 w) const {
        for (const Notice& n : notices)
            if (n.message == message && n.w == w)
                return true;
        return false;
    }

    // Kept public so a test can clear it between cases. waitFor's default fromMs of 0 would
    // otherwise match notices from earlier runs.
    QList<Notice> notices;

private:
    QElapsedTimer clock_;
    platform::OwnedTitle frame_;
    std::unique_ptr<platform::OwnedTitle> panel_;
};

// The tests use kScreenCaptureMessage with w 600 to pause, 700 to resume and 100 to end.
// kPacketReady with w 100 also ends the recording.
const platform::MessageId kScreenCaptureMessage =
    platform::registerWindowMessage(QStringLiteral("screen capture message"));
const platform::MessageId kPacketReady =
    platform::registerWindowMessage(QStringLiteral("packet ready"));

// Waits at most five seconds and returns the trimmed standard output. QuietSink treats an empty
// result from load-module as failure.
QString pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A second null sink, nothing playing into it: its monitor is a silent source.
class QuietSink {
public:
    // The module string that pactl prints is kept, and the destructor uses it to unload the sink
    // again.
    QuietSink()
        : module_(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=capture_quiet"),
                         QStringLiteral("sink_properties=device.description=Quiet")})) {}
    // The tone plays into capture_quiet, so it is stopped before the sink it writes to is
    // unloaded. Nothing is unloaded when loading failed.
    ~QuietSink() {
        tone_.reset();
        if (!module_.isEmpty())
            pactl({QStringLiteral("unload-module"), module_});
    }
    bool ok() const { return !module_.isEmpty(); }
    // This text is passed as -asrc, so the capture process listens to the silent monitor of the
    // sink.
    static QString monitorDescription() { return QStringLiteral("Monitor of Quiet"); }
    // Starts a live 660 Hz sine at volume 0.3 into capture_quiet, which ends the silence on its
    // monitor. Calling it again stops the previous player through Stop before starting a new one.
    void playTone() {
        tone_.reset(new QProcess);
        tone_->start(QStringLiteral("gst-launch-1.0"),
                     {QStringLiteral("-q"), QStringLiteral("audiotestsrc"),
                      QStringLiteral("is-live=true"), QStringLiteral("wave=sine"),
                      QStringLiteral("freq=660"), QStringLiteral("volume=0.3"), QStringLiteral("!"),
                      QStringLiteral("pulsesink"), QStringLiteral("device=capture_quiet")});
        tone_->waitForStarted(5000);
    }

private:
    QString module_;
    // Asks the process to end, then kills it if it has not finished within three seconds, and
    // waits once more before deleting it.
    struct Stop {
        void operator()(QProcess* p) const {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
            delete p;
        }
    };
    std::unique_ptr<QProcess, Stop> tone_;
};

class CaptureProcessTest : public ::testing::Test {
protected:
    // Passed as -fr, and the measured rate reported in "Push message" must lie within 4 of it.
    static constexpr int kFrameRate = 25;

    void SetUp() override {
        ASSERT_TRUE(recorder.ok());
        // The playing video covers x 200 to 840 and y 120 to 480, which is exactly the rectangle
        // that line() asks the capture process to record.
        video = std::make_unique<PlayingVideo>(200, 120, 640, 360);
    }
    void TearDown() override {
        runner.reset(); // before the recorder's windows go
        video.reset();
    }

    // The line the recorder writes for the capture process.
    QStringList line(const QString& file, int format, const QString& source) const {
        // The corners run from 200,120 to 840,480, so the picture is 640 by 360 wide and high; the
        // probe later checks width 640.
        return {QStringLiteral("-file"),  file,
                QStringLiteral("-fmt"),   QString::number(format),
                QStringLiteral("-kv"),    QStringLiteral("3000"),
                QStringLiteral("-ka"),    QStringLiteral("128"),
                QStringLiteral("-fr"),    QString::number(kFrameRate),
                QStringLiteral("-va"),    QStringLiteral("0"),
                QStringLiteral("-cap"),   QStringLiteral("1"),
                QStringLiteral("-asrc"),  source,
                QStringLiteral("-vista"), QStringLiteral("0"),
                QStringLiteral("-show"),  QStringLiteral("0"),
                QStringLiteral("-xT"),    QStringLiteral("200"),
                QStringLiteral("-yT"),    QStringLiteral("120"),
                QStringLiteral("-xB"),    QStringLiteral("840"),
                QStringLiteral("-yB"),    QStringLiteral("480"),
                QStringLiteral("-wnd"),   kPanel,
                QStringLiteral("-aonly"), QStringLiteral("0"),
                QStringLiteral("-usc"),   QStringLiteral("1")};
    }
    // ASSERT_TRUE here returns from start() only, so the calling test keeps running after a
    // failure. The process output is printed to help diagnose it.
    void start(const QStringList& arguments) {
        runner = std::make_unique<ProgramRunner>(QStringLiteral("PLQapx"), arguments, world);
        ASSERT_TRUE(waitUntil([] { return platform::findWindow(kCapture); }, 15000))
            << runner->output().toStdString();
    }
    // trace.log sits in the world's root folder. The tests search it for the capture process's
    // states and print it when they fail.
    QString trace() const {
        return QString::fromUtf8(TempWorld::readFile(world.root() + QStringLiteral("/trace.log")));
    }
    // Lets the recording run until `ms` after `fromMs` on the recorder's clock.
    void recordUntil(qint64 fromMs, qint64 ms) {
        // This returns at once if the time has already passed. For example, with fromMs 1200 and
        // ms 6000 it waits until now() reaches 7200, and gives up after 11000 ms.
        waitUntil([&] { return recorder.now() >= fromMs + ms; }, int(ms) + 5000);
    }

    TempWorld world;
    Recorder recorder;
    std::unique_ptr<PlayingVideo> video;
    std::unique_ptr<ProgramRunner> runner;
};

struct FormatCase {
    int format;
    const char* extension;
    const char* videoCodec;
    bool endWithPacketReady; // else "screen capture message"
    bool asOneLine;          // the whole line in one argument
    int height;              // the format's plans round the picture's size
};

// gtest prints only the format number when it reports a case.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "format " << c.format;
}

class CaptureFormats : public CaptureProcessTest,
                       public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CaptureFormats, RecordsPausesResumesAndFinishesTheFile) {
    const FormatCase c = GetParam();
    // The file is named PLQap plus the case's extension, for example PLQap.mp4 for format 7.
    const QString file = world.videosFolder() + QStringLiteral("/PLQap") + c.extension;
    QStringList arguments = line(file, c.format, QStringLiteral("gopher"));
    // Each value gets quotes around it and flags stay bare. The result is one argument such as
    // -file "…/PLQap.mp4" -fmt "7" … -wnd "Tarvo".
    if (c.asOneLine) {
        for (QString& word : arguments)
            if (!word.startsWith(u'-'))
                word = u'"' + word + u'"';
        arguments = QStringList{arguments.join(u' ')};
    }
    // The folder has to exist: AFailedRecordingTellsTheRecorderAndExitsOne shows that a missing
    // folder makes the process fail.
    ASSERT_TRUE(QDir().mkpath(world.videosFolder()));
    start(arguments);

    // The test desktop's tone is playing: recording starts at once.
    const Notice* recording =
        recorder.waitFor(QStringLiteral("screen capture message"), 777, 20000);
    ASSERT_TRUE(recording) << trace().toStdString();
    const qint64 startedMs = recording->atMs;
    // The file exists as soon as recording starts, unlike in the quiet test, where no file appears
    // while there is silence.
    EXPECT_TRUE(QFileInfo::exists(file));

    // The measured rate, once a second.
    const Notice* rate = nullptr;
    // The first "Push message" carries the measured frame rate in w, with l equal to 1.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Notice& n : recorder.notices)
                if (n.message == QLatin1String("Push message"))
                    return (rate = &n) != nullptr;
            return false;
        },
        15000))
        << trace().toStdString();
    EXPECT_EQ(rate->l, 1);
    EXPECT_NEAR(double(rate->w), kFrameRate, 4.0);
    recordUntil(startedMs, 6000);

    // Pause: sent and waited for.
    const qint64 pausedMs = recorder.now();
    // sendMessage waits for the capture process's answer, which must be 1. Here 600 pauses and 700
    // resumes.
    EXPECT_EQ(platform::sendMessage(kCapture, kScreenCaptureMessage, 600, 500), 1);
    recordUntil(pausedMs, 5000);
    const qint64 resumedMs = recorder.now();
    EXPECT_EQ(platform::sendMessage(kCapture, kScreenCaptureMessage, 700, 500), 1);
    recordUntil(resumedMs, 3000);

    const qint64 endMs = recorder.now();
    // endMs is taken before the asynchronous post. Each case ends through a different message.
    if (c.endWithPacketReady)
        EXPECT_TRUE(platform::postMessage(kCapture, kPacketReady, 100, 0));
    else
        EXPECT_TRUE(platform::postMessage(kCapture, kScreenCaptureMessage, 100, 0));
    // A requested end gives exit code 0 and the capture window disappears.
    EXPECT_EQ(runner->waitForExit(10000), 0) << runner->output().toStdString();
    EXPECT_FALSE(platform::findWindow(kCapture));
    // A stop asked for is no "recording stopped" notice; the finished file is
    // announced with 107.
    EXPECT_FALSE(recorder.told(QStringLiteral("screen capture message"), 102));
    // fromMs = endMs means only a 107 notice that arrives after the end request is counted.
    EXPECT_TRUE(recorder.waitFor(QStringLiteral("screen capture message"), 107, 5000, endMs));

    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_TRUE(p.video());
    EXPECT_EQ(p.video()->codec, QLatin1String(c.videoCodec));
    EXPECT_EQ(p.video()->width, 640);
    EXPECT_EQ(p.video()->height, c.height);
    ASSERT_TRUE(p.audio());
    // Recorded from the start notice to the end request less the pause; the
    // graph ran a little before the notice and the stop waits a second.
    const double expected = double(endMs - startedMs - (resumedMs - pausedMs)) / 1000.0;
    EXPECT_GT(p.duration, expected - 0.5) << "expected about " << expected;
    EXPECT_LT(p.duration, expected + 3.0) << "expected about " << expected;
    // Above −40 dB means the tone is audible in the file.
    EXPECT_GT(meanVolumeDb(file), -40.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureFormats,
                         ::testing::Values(FormatCase{0, ".mpg", "mpeg2video", false, false, 360},
                                           FormatCase{7, ".mp4", "h264", true, true, 352}),
                         [](const auto& test) {
                             // These become the test name suffixes: Mpeg2 for format 0 and Mp4 for
                             // format 7.
                             return std::string(test.param.format == 0 ? "Mpeg2" : "Mp4");
                         });

TEST_F(CaptureProcessTest, NothingIsWrittenUntilSoundPlays) {
    QuietSink quiet;
    ASSERT_TRUE(quiet.ok());
    const QString file = world.videosFolder() + QStringLiteral("/quiet.mpg");
    ASSERT_TRUE(QDir().mkpath(world.videosFolder()));
    start(line(file, 0, QuietSink::monitorDescription()));
    ASSERT_TRUE(
        waitUntil([&] { return trace().contains(QStringLiteral("waiting for sound")); }, 10000))
        << trace().toStdString();

    // Silence for three seconds: no recording, no file.
    const qint64 listeningMs = recorder.now();
    // With nothing to match, waitFor runs until its timeout. The next check confirms that the full
    // three seconds really passed.
    EXPECT_FALSE(recorder.waitFor(QStringLiteral("screen capture message"), 777, 3000));
    EXPECT_GE(recorder.now() - listeningMs, 3000);
    EXPECT_FALSE(QFileInfo::exists(file));

    // Only once the sink's monitor hears the tone does the 777 notice arrive and the file appear.
    quiet.playTone();
    const Notice* recording =
        recorder.waitFor(QStringLiteral("screen capture message"), 777, 20000);
    ASSERT_TRUE(recording) << trace().toStdString();
    recordUntil(recording->atMs, 4000);
    // WM_CLOSE is a third way to end, and it also gives exit code 0 and a file that plays with
    // sound.
    EXPECT_TRUE(platform::postMessage(kCapture, platform::WM_CLOSE, 0, 0));
    EXPECT_EQ(runner->waitForExit(10000), 0) << runner->output().toStdString();

    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_TRUE(p.audio());
    EXPECT_GT(meanVolumeDb(file), -40.0);
}

// The videos folder is not created here. The end request arrives before any sound, so the process
// exits 0 and leaves no file.
TEST_F(CaptureProcessTest, EndsWithoutAFileWhenToldToEndBeforeAnySound) {
    QuietSink quiet;
    ASSERT_TRUE(quiet.ok());
    const QString file = world.videosFolder() + QStringLiteral("/never.mpg");
    start(line(file, 0, QuietSink::monitorDescription()));
    EXPECT_TRUE(platform::postMessage(kCapture, kPacketReady, 100, 7));
    EXPECT_EQ(runner->waitForExit(10000), 0) << runner->output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(trace().contains(QStringLiteral("nothing was written"))) << trace().toStdString();
}

TEST_F(CaptureProcessTest, FinishesTheFileWhenTheRecorderGoes) {
    const QString file = world.videosFolder() + QStringLiteral("/orphan.mp4");
    ASSERT_TRUE(QDir().mkpath(world.videosFolder()));
    start(line(file, 7, QStringLiteral("gopher")));
    const Notice* recording =
        recorder.waitFor(QStringLiteral("screen capture message"), 777, 20000);
    ASSERT_TRUE(recording) << trace().toStdString();
    recordUntil(recording->atMs, 3000);
    // The frame stays and only the panel named by -wnd disappears. The process still finishes the
    // file, which must hold more than 2.5 of the roughly 3 recorded seconds.
    recorder.closePanel();
    EXPECT_EQ(runner->waitForExit(10000), 0) << runner->output().toStdString();
    const ProbeResult p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_GT(p.duration, 2.5);
}

TEST_F(CaptureProcessTest, AFailedRecordingTellsTheRecorderAndExitsOne) {
    struct Case {
        const char* name;
        QStringList arguments;
    } cases[] = {
        // The file's folder does not exist (and is not made).
        {"missing folder",
         line(world.root() + QStringLiteral("/no/such/folder/x.mpg"), 0, QStringLiteral("gopher"))},
        // The file's folder lies under a plain file: nothing can be written.
        {"unwritable file",
         line(world.root() + QStringLiteral("/plain/x.mpg"), 0, QStringLiteral("gopher"))},
        // No source with that name: nothing to listen to.
        {"unknown source", line(world.videosFolder() + QStringLiteral("/y.mpg"), 0,
                                QStringLiteral("No Such Microphone"))},
    };
    // The file "plain" makes the path plain/x.mpg impossible, because one of its folders is a
    // file.
    ASSERT_TRUE(TempWorld::writeFile(world.root() + QStringLiteral("/plain"), "not a folder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the notices lets waitFor and told see only this case's messages.
        recorder.notices.clear();
        // The process is run directly rather than through start(), which asserts that the capture
        // window appears. Each runner ends with its loop iteration.
        ProgramRunner capture(QStringLiteral("PLQapx"), c.arguments, world);
        EXPECT_EQ(capture.waitForExit(30000), 1) << capture.output().toStdString();
        // The recorder hears that the recording stopped.
        EXPECT_TRUE(recorder.waitFor(QStringLiteral("screen capture message"), 102, 5000))
            << trace().toStdString();
        // No 777 notice means no recording ever started.
        EXPECT_FALSE(recorder.told(QStringLiteral("screen capture message"), 777));
    }
    EXPECT_FALSE(QFileInfo::exists(world.root() + QStringLiteral("/no")));
    // trace.log collects lines from all three cases, so the unknown-source line is checked once,
    // after the loop.
    EXPECT_TRUE(trace().contains(QStringLiteral("there is no sound source \"No Such Microphone\"")))
        << trace().toStdString();
}

} // namespace
