/*
 * Sets up and tears down the shared fixture for the recording tests. SetUp clears the global
 * startup facts and settings, points the program folder at the built programs, takes the
 * recorder's frame title, copies the primary screen's geometry into the request, and sets the
 * capture area to the playing video's window at 25 frames/s with fixed bitrates before starting
 * that video. start hands the request to startRecording and keeps the hints; record wraps it in a
 * timed run with an optional pause. TearDown releases what SetUp made and clears the globals
 * again. expectRecording checks a probed file against the expected length, frame count and
 * streams.
 */
#include "recordingworld.h"

#include "platform/core/knownfolders.h"
#include "platform/core/pumpwait.h"
#include "platform/desktop/screens.h"
#include "platform/media/filterregistry.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/engine/recordingengine.h"
#include <QWidget>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

using namespace recorder;

void RecordingWorld::SetUp() {
    // The global facts and settings are reset first, so no test sees values left over from the
    // test before it.
    facts() = StartupFacts{};
    facts().ProgramFolder = world.programFolder();
    platform::setProgramFolder(testsupport::builtProgramFolder());
    frame = std::make_unique<platform::OwnedTitle>(QStringLiteral("Pellora Video"), this);
    facts().Monitors = platform::monitorCount();
    settingsStore() = SettingsStore{};
    // The test cannot go on unless locateSettings returns 1.
    ASSERT_EQ(settingsStore().locateSettings(), 1);
    request = RecordingRequest{};
    request.screen.DesktopBounds = QGuiApplication::primaryScreen()->geometry();
    request.screen.Monitors = platform::monitorRects();
    hints.clear();
    Settings& s = settingsStore().record;
    const QRect area = videoArea();
    s.xTop = area.left();
    s.yTop = area.top();
    // The bottom corner is stored exclusive: 200+640 gives 840 and 120+360 gives 480.
    s.xBottom = area.left() + area.width();
    s.yBottom = area.top() + area.height();
    s.Screen = 1;
    s.Spekto = 1; // the loopback source: what the speakers play
    s.AudioSource = QStringLiteral("VarAru5");
    s.AudioOutput = QStringLiteral("Out");
    s.VideoPreview = 0;
    s.Hide = 0;
    s.FrameRate = 25;
    s.VideoBitrate = 3000;
    s.AudioBitrate = 128;
    // Filters are loaded once at start-up in the recorder; not during a recording's time.
    platform::media::FilterRegistry::instance();
    video = std::make_unique<testsupport::PlayingVideo>(area.left(), area.top(), area.width(),
                                                        area.height());
}

bool RecordingWorld::Host::previewOpen(std::uintptr_t window) const {
    // A zero handle counts as closed without a lookup; otherwise the handle must still name an
    // existing widget.
    return window && QWidget::find(WId(window));
}

int RecordingWorld::start(const QString& file) {
    request.outputFile = file;
    StartHelp help;
    help.showHints = [this](const QString& text) { hints << text; };
    return startRecording(engine, request, help);
}

void RecordingWorld::TearDown() {
    // Objects are released in the reverse order of SetUp, and the globals are cleared last.
    engine.reset();
    video.reset();
    frame.reset();
    platform::setProgramFolder(QString());
    settingsStore() = SettingsStore{};
    facts() = StartupFacts{};
}

Settings& RecordingWorld::settings() {
    return settingsStore().record;
}

QString RecordingWorld::record(const QString& name, double seconds, bool pauseInTheMiddle) {
    settingsStore().saveSettings();
    const QString file = settings().RecordingFolder + u'/' + name;
    // The recording's time runs from the moment the graph runs (not from the
    // start of the build) to its stop, which ends it at once.
    if (start(file) != 1)
        return {};
    const qint64 runMs = qint64(seconds * 1000);
    const auto sinceRunning = [this] { return recorder::steadyNowMs() - engine.runningSinceMs(); };
    if (pauseInTheMiddle) {
        // With a pause, the run waits half the time minus the time already running (never below
        // 0), pauses 2 s, then runs the other half in full: for 10 s with 300 ms already run, that
        // is 4700 ms, then 2000 ms, then 5000 ms.
        platform::pumpWait(int(std::max<qint64>(0, runMs / 2 - sinceRunning())));
        engine.pause();
        platform::pumpWait(2000);
        engine.run();
        platform::pumpWait(int(runMs - runMs / 2));
    } else {
        platform::pumpWait(int(std::max<qint64>(0, runMs - sinceRunning())));
    }
    engine.stop();
    // An empty string means the stop left no file behind.
    return QFileInfo::exists(file) ? file : QString();
}

void expectRecording(const testsupport::ProbeResult& p, double seconds, double framesPerSecond,
                     bool withVideo, int audioStreams, double startTolerance) {
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_NEAR(p.duration, seconds, 0.5);
    EXPECT_LE(p.startTime, startTolerance);
    EXPECT_EQ(p.audioCount(), audioStreams);
    const testsupport::StreamInfo* video = p.video();
    EXPECT_EQ(video != nullptr, withVideo);
    if (video) {
        const double expected =
            video->duration > 0 ? video->duration * framesPerSecond : seconds * framesPerSecond;
        EXPECT_NEAR(double(video->packets), expected, expected * 0.02 + 1) << "frames";
        EXPECT_NEAR(video->duration > 0 ? video->duration : p.duration, seconds, 0.5);
    }
    for (int i = 0; i < audioStreams; ++i) {
        const testsupport::StreamInfo* audio = p.audio(i);
        ASSERT_NE(audio, nullptr);
        if (video) {
            // Each audio stream must start within 0.1 s of the video stream.
            EXPECT_NEAR(audio->startTime, video->startTime, 0.1)
                << "audio and video start together";
        }
    }
}
