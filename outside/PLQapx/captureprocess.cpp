/*
 * Drives one capture run as a state machine. start takes the title and listens through SoundWatch;
 * the first loud sound builds the engine's graph; window messages then pause, resume or end it.
 * State moves from Listening through Starting to Recording or Paused, then Ending, and end is the
 * only place that leaves the event loop. Requests that arrive while the graph is being built are
 * held in pauseWanted_ and endWanted_ and applied once the build returns. Notices go to the
 * recorder's frame window through notify, and the stop flag in request_ is shared with the
 * engine's streaming thread.
 */
#include "outside/PLQapx/captureprocess.h"

#include "outside/common/standin.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/control/recordingstart.h"
#include "recorder/core/outsideprograms.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace capture {
namespace {

constexpr qint64 kEnd = 100;
constexpr qint64 kPause = 600;
constexpr qint64 kResume = 700;
constexpr qint64 kCommandTag = 500;
constexpr qint64 kRecordingNotice = 777;
constexpr qint64 kFinishedNotice = 107; // the file is finished and can be played
constexpr qint64 kStoppedNotice = 102;

constexpr int kRecorderCheckMs = 500;
// A recorder window that never shows up counts as gone after this long.
constexpr int kRecorderGraceMs = 30000;

// Turns a Latin-1 view, such as the shared title constants, into a QString; the size is passed, so
// no terminating zero is needed.
QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

// The three message ids are registered by name, as Rekovo does for the same name, and must exist
// before any message arrives, because windowMessage compares against them.
CaptureProcess::CaptureProcess(CaptureArgs args)
    : args_(std::move(args)), screenCaptureMessage_(platform::registerWindowMessage(
                                  QStringLiteral("screen capture message"))),
      packetReady_(platform::registerWindowMessage(QStringLiteral("packet ready"))),
      pushMessage_(platform::registerWindowMessage(QStringLiteral("Push message"))) {
    rateTimer_.setInterval(1000);
    connect(&rateTimer_, &QTimer::timeout, this, &CaptureProcess::reportFrameRate);
    recorderCheck_.setInterval(kRecorderCheckMs);
    connect(&recorderCheck_, &QTimer::timeout, this, &CaptureProcess::checkRecorder);
    connect(&watch_, &SoundWatch::soundHeard, this, &CaptureProcess::onSoundHeard);
    connect(&watch_, &SoundWatch::failed, this, [this](const QString& detail) {
        fail(QStringLiteral("the sound source failed: %1").arg(detail));
    });

    // The path is made absolute against the working directory at start-up, so a relative -file
    // keeps naming the same file.
    request_.outputFile = QFileInfo(args_.file).absoluteFilePath();
    // The engine reads this flag; end sets it before stopping the engine.
    request_.stopRequest = &stopping_;
    // Without a primary screen, DesktopBounds keeps its default.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        request_.screen.DesktopBounds = screen->geometry();
}

// A failure of the running graph: it has been stopped and what was written
// kept; leave from the event loop, not from inside the graph's error handler.
void CaptureProcess::EngineNews::recordingFailed(const QString& detail) {
    // Posted with zero delay, so fail, and the end that follows it, run only after the graph's
    // error handler has returned.
    QTimer::singleShot(0, &owner, [this, detail] {
        owner.fail(QStringLiteral("the recording failed: %1").arg(detail));
    });
}

// The sound pipeline is released before the engine, in the same order end uses.
CaptureProcess::~CaptureProcess() {
    watch_.stop();
    engine_.reset();
}

bool CaptureProcess::start(QString* error) {
    const QString own = text(recorder::titles::kCaptureProcess);
    title_ = std::make_unique<platform::OwnedTitle>(own, this);
    // When the title cannot be owned, whether a window already holds it decides which error is
    // given.
    if (!title_->ok()) {
        *error = platform::findWindow(own)
                     ? QStringLiteral("another capture process owns the title \"%1\"").arg(own)
                     : QStringLiteral("cannot own the title \"%1\" (no session bus?)").arg(own);
        return false;
    }
    // From here on the recorder counts on a recording: a failure tells it so.
    QString device = QStringLiteral("@DEFAULT_MONITOR@");
    // Any source other than kComputerSound is looked up by its description; no match gives an
    // empty name and the error below.
    if (!args_.computerSound())
        device = pulseSourceNamed(args_.audioSource);
    if (device.isEmpty())
        *error = QStringLiteral("there is no sound source \"%1\"").arg(args_.audioSource);
    // A missing source and a pipeline that will not start both send kStoppedNotice, so the
    // recorder does not wait for a recording that never begins.
    if (device.isEmpty() || !watch_.start(device, error)) {
        notify(screenCaptureMessage_, kStoppedNotice, 0);
        return false;
    }
    // The recorder may have no window yet: checkRecorder ends the run only after the window has
    // been seen once, and the grace timer covers a window that never appears.
    recorderSeen_ = platform::findWindow(args_.recorderWindow);
    recorderCheck_.start();
    QTimer::singleShot(kRecorderGraceMs, this, [this] {
        if (!recorderSeen_ && state_ != State::Ending) {
            outside::traceLine(
                QStringLiteral("the window \"%1\" never appeared").arg(args_.recorderWindow));
            requestEnd(0);
        }
    });
    outside::traceLine(QStringLiteral("waiting for sound from \"%1\"").arg(args_.audioSource));
    return true;
}

// Returns 1 for a message acted on and 0 otherwise. Ends come in three forms and are answered
// before the end runs. Pause and resume need lParam equal to kCommandTag, so (600, 500) pauses
// while (600, 0) is ignored.
qint64 CaptureProcess::windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) {
    const bool command = message == screenCaptureMessage_;
    if (message == platform::WM_CLOSE || (command && wParam == kEnd) ||
        (message == packetReady_ && wParam == kEnd)) {
        outside::traceLine(QStringLiteral("asked to end (%1, %2, %3)")
                               .arg(platform::messageWireName(message))
                               .arg(wParam)
                               .arg(lParam));
        requestEnd(0);
        return 1;
    }
    if (!command || lParam != kCommandTag)
        return 0;
    if (wParam == kPause) {
        // Sent and waited for: when the answer goes back the recording is paused.
        pause();
        return 1;
    }
    if (wParam == kResume) {
        resume();
        return 1;
    }
    return 0;
}

// Only the first loud sound while Listening counts. A pause that came before any sound keeps the
// run listening until a resume clears pauseWanted_.
void CaptureProcess::onSoundHeard(double peakDb) {
    if (state_ != State::Listening || pauseWanted_)
        return;
    outside::traceLine(QStringLiteral("sound heard (%1 dB)").arg(peakDb, 0, 'f', 1));
    beginRecording();
}

// State stays Starting for the whole build, so requestEnd only stores endWanted_ and pause only
// sets pauseWanted_ while messages arrive meanwhile.
void CaptureProcess::beginRecording() {
    // The graph opens the source itself.
    watch_.stop();
    state_ = State::Starting;
    const int built = recorder::startRecording(engine_, request_, {});
    if (state_ == State::Ending)
        return; // a failure while building already ended it
    // startRecording reports success as 1; anything else ends the run through fail with exit code
    // 1.
    if (built != 1) {
        fail(QStringLiteral("the recording could not start"));
        return;
    }
    recorder::startSilenceProgram(this);
    state_ = State::Recording;
    outside::traceLine(QStringLiteral("recording %1").arg(request_.outputFile));
    notify(screenCaptureMessage_, kRecordingNotice, 0);
    rateTimer_.start();
    // A held end takes precedence over a held pause. For example, an end with code 0 during the
    // build finishes the file just started and sends kFinishedNotice.
    if (endWanted_ >= 0) {
        end(endWanted_);
        return;
    }
    if (pauseWanted_)
        pause();
}

void CaptureProcess::pause() {
    switch (state_) {
    case State::Listening:
    case State::Starting:
        // Nothing runs yet: the recording starts paused, or not before a resume.
        pauseWanted_ = true;
        return;
    case State::Recording:
        break;
    case State::Paused:
    case State::Ending:
        return;
    }
    // Clearing pauseWanted_ here makes a held pause take effect once only.
    pauseWanted_ = false;
    rateTimer_.stop();
    engine_.pause();
    state_ = State::Paused;
    outside::traceLine(QStringLiteral("paused"));
}

void CaptureProcess::resume() {
    // A resume always cancels a held pause, even while listening or starting.
    pauseWanted_ = false;
    if (state_ != State::Paused)
        return;
    // Resuming runs the engine's graph again; if that fails, fail ends the process with code 1 and
    // kStoppedNotice.
    const recorder::EngineOutcome resumed = engine_.run();
    recorder::showOutcome(resumed, {});
    if (!resumed.ok) {
        fail(QStringLiteral("the recording could not resume"));
        return;
    }
    recorder::startSilenceProgram(this);
    state_ = State::Recording;
    rateTimer_.start();
    outside::traceLine(QStringLiteral("resumed"));
}

// While Starting, the end is only remembered, and a second request before the build returns
// replaces the first exit code.
void CaptureProcess::requestEnd(int exitCode) {
    if (state_ == State::Starting) {
        endWanted_ = exitCode; // taken as soon as the build returns
        return;
    }
    // Not from inside the message call: the stop waits and serves messages.
    QTimer::singleShot(0, this, [this, exitCode] { end(exitCode); });
}

void CaptureProcess::end(int exitCode) {
    // The state check makes every call after the first do nothing.
    if (state_ == State::Ending)
        return;
    const State was = state_;
    state_ = State::Ending;
    // stopping_ is set before the engine is stopped, so the frame timing on the streaming thread
    // can see it.
    stopping_ = true;
    rateTimer_.stop();
    recorderCheck_.stop();
    watch_.stop();
    if (was == State::Recording || was == State::Paused) {
        engine_.stop();
        outside::traceLine(QStringLiteral("finished %1").arg(request_.outputFile));
        // Only an end with code 0 from Recording or Paused sends kFinishedNotice; fail has already
        // sent kStoppedNotice and ends with code 1.
        if (exitCode == 0)
            notify(screenCaptureMessage_, kFinishedNotice, 0);
    } else if (was == State::Listening) {
        outside::traceLine(QStringLiteral("ended before any sound; nothing was written"));
    }
    engine_.reset();
    // Posted notices leave in order; a call that waits for the bus's answer
    // makes sure they have left before the process does.
    platform::findWindow(text(recorder::titles::kFrame));
    QCoreApplication::exit(exitCode);
}

void CaptureProcess::fail(const QString& why) {
    if (state_ == State::Ending)
        return;
    outside::traceLine(QStringLiteral("stopped: %1").arg(why));
    qWarning("PLQapx: %s", qUtf8Printable(why));
    // The recorder hears kStoppedNotice before end tears anything down.
    notify(screenCaptureMessage_, kStoppedNotice, 0);
    end(1);
}

// The rate goes out as wParam with lParam 1, so 25 frames/s is sent as (25, 1).
void CaptureProcess::reportFrameRate() {
    const int rate = engine_.timing().GrabberFps.load();
    // No rate has been measured before the first hundred frames.
    if (state_ == State::Recording && rate > 0)
        notify(pushMessage_, rate, 1);
}

// Polled every kRecorderCheckMs. Once the window has been seen, the first poll that misses it ends
// the run with code 0.
void CaptureProcess::checkRecorder() {
    if (platform::findWindow(args_.recorderWindow)) {
        recorderSeen_ = true;
        return;
    }
    if (recorderSeen_ && state_ != State::Ending) {
        outside::traceLine(QStringLiteral("the window \"%1\" is gone").arg(args_.recorderWindow));
        requestEnd(0);
    }
}

// Posts without waiting and only traces whether the frame window was there; a missing recorder is
// not treated as an error.
void CaptureProcess::notify(platform::MessageId message, qint64 wParam, qint64 lParam) {
    const QString frame = text(recorder::titles::kFrame);
    const bool delivered = platform::postMessage(frame, message, wParam, lParam);
    outside::traceLine(QStringLiteral("%1 (%2, %3) to \"%4\"%5")
                           .arg(platform::messageWireName(message))
                           .arg(wParam)
                           .arg(lParam)
                           .arg(frame, delivered ? QString() : QStringLiteral(" (not there)")));
}

} // namespace capture
