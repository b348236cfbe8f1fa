#include "recorder/control/recordingcontrol.h"

#include "platform/bus/windowbus.h"
#include "platform/bus/windowwait.h"
#include "platform/core/codepage.h"
#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/devicechecks.h"
#include "recorder/audio/sourcediscovery.h"
#include "recorder/control/dvdbitrate.h"
#include "recorder/control/recordingnames.h"
#include "recorder/control/recordingstart.h"
#include "recorder/control/statustext.h"
#include "recorder/core/formats.h"
#include "recorder/core/messages.h"
#include "recorder/core/messagesenders.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/region/browsertitle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>

namespace recorder {

namespace {

QString title(std::string_view t) {
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// How long the capture process may take to finish its file and go, at the
// end of a recording and before the next one starts.
constexpr int kCaptureEndWaitMs = 11000;
constexpr int kCaptureCloseWaitMs = 2000;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

platform::MessageId screenCaptureMessage() {
    return messages().ScreenCaptureMessage;
}

// The capture process's window, when there is one.
bool captureProcessRuns() {
    return platform::findWindow(title(titles::kCaptureProcess));
}

} // namespace

qint64 RecordingControl::ConversionWindow::windowMessage(platform::MessageId message, qint64,
                                                         qint64) {
    if (message == platform::WM_CLOSE && owner->conversion_)
        owner->conversion_->terminate();
    return 0;
}

QPoint RecordingControl::EngineRelay::panelTopLeft() const {
    return windows.panelTopLeft();
}

bool RecordingControl::EngineRelay::panelHiddenForRecording() const {
    return windows.panelHiddenForRecording();
}

std::uintptr_t RecordingControl::EngineRelay::panelWindow() const {
    return windows.panelWindow();
}

std::uintptr_t RecordingControl::EngineRelay::showPreview(QPoint topLeft, int width, int height,
                                                          bool hidden) {
    return windows.showPreview(topLeft, width, height, hidden);
}

bool RecordingControl::EngineRelay::previewOpen(std::uintptr_t window) const {
    return windows.previewOpen(window);
}

void RecordingControl::EngineRelay::closePreview(std::uintptr_t window) {
    windows.closePreview(window);
}

void RecordingControl::EngineRelay::focusWindow(std::uintptr_t window) {
    windows.focusWindow(window);
}

void RecordingControl::EngineRelay::recordingFailed(const QString& detail) {
    owner.onEngineFailure(detail);
}

StartHelp RecordingControl::startHelp() const {
    StartHelp help;
    help.searchAudioSource = [] { return audio::searchSpeakerSource() == 1; };
    help.showHints = [this](const QString& text) { hints_.showHints(text); };
    return help;
}

RecordingControl::RecordingControl(RecordingHost& host, EngineHost& windows,
                                   audio::HintsWindow& hints, QObject* parent)
    : QObject(parent), host_(host), hints_(hints), relay_{windows, *this}, engine_(relay_) {
    conversionWindow_.owner = this;
    connect(&conversionPoll_, &QTimer::timeout, this, &RecordingControl::pollConversion);
}

RecordingControl::~RecordingControl() {
    if (recording() && !managedAudio_)
        engine_.stop();
    if (conversion_) {
        conversion_->kill();
        conversion_->waitForFinished(3000);
    }
}

bool RecordingControl::recording() const {
    return recordingState().Recording;
}

int RecordingControl::pauseState() const {
    return recordingState().PauseState;
}

void RecordingControl::setStatus(const QString& text) {
    statusText_ = text;
    host_.setStatusText(text);
}

void RecordingControl::setStatusWindow(const QString& text) {
    statusWindowText_ = text;
    host_.setStatusWindowText(text);
}

void RecordingControl::stopTimer() {
    host_.stopTimer1();
}

void RecordingControl::restartTimer() {
    host_.restartTimer1();
}

// ---- The record/stop action -------------------------------------------------

bool RecordingControl::preStartChecks() {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    const StartupFacts& f = facts();
    if (!f.StartedByScheduler &&
        platform::findWindow(platform::programPath(QStringLiteral("ffmpeg"))) &&
        platform::messageBox(
            QStringLiteral("Conversion in process. Recording may be slow.\n\nContinue?"),
            platform::MB_YESNO) == platform::IDNO)
        return false;
    if (s.HideWindow) {
        const ScreenFacts screen = host_.screenFacts();
        const bool shown = screen.PickedWindow && !screen.PickedWindowTitle.isEmpty() &&
                           host_.windowShown(screen.PickedWindowTitle);
        if (!shown) {
            platform::messageBox(QStringLiteral("No window is selected. Click the window you want "
                                                "to record (outside video area)."));
            return false;
        }
    }
    if (f.IsVistaOrLater && s.Spekto != 0 && !isFormat(s.Protocol, Format::Mpeg4Avi) &&
        !s.VideoOnly && !store.WaveInMode) {
        const audio::DeviceCheckResult audio = audio::runDeviceChecks(hints_);
        if (!audio.ok) {
            platform::messageBox(QString::fromLatin1(
                audio.mixRate > audio::kMaxMixRate ? audio::kRateRefused : audio::kAudioError));
            return false;
        }
    }
    {
        const QRect d = host_.screenFacts().DesktopBounds;
        // Out of the picture: past the desktop's right edge, above its bottom.
        host_.movePointer(QPoint(d.left() + d.width() + 50, d.top() + d.height() - 50));
    }
    lowestFps_ = int(s.FrameRate);
    emptySizeCount_ = 0;
    slowCount_ = 0;
    ticks_ = 0;
    if (s.Screen == 1) {
        const ScreenFacts screen = host_.screenFacts();
        const int right = screen.DesktopBounds.isNull()
                              ? std::numeric_limits<int>::max()
                              : screen.DesktopBounds.left() + screen.DesktopBounds.width();
        if (s.xTop > right || s.xBottom < 0) {
            if (s.AudioGopher)
                platform::messageBox(QStringLiteral("Video window is outside the desktop area. "
                                                    "This feature cannot be used with Universal "
                                                    "Audio Driver."));
            else
                platform::messageBox(
                    QStringLiteral("The right corner coordinate of the video window is outside "
                                   "the desktop area (%1). This feature can only be used in the "
                                   "Enhanced mode.")
                        .arg(s.xTop));
            return false;
        }
    }
    if (s.yBottom - s.yTop > 1100 && isFormat(s.Protocol, Format::Mpeg2, Format::Dvd) &&
        !verticalWarned_) {
        verticalWarned_ = true;
        if (platform::messageBox(QStringLiteral("Vertical video resolution is greater than 1100! "
                                                "Use MPEG-4 (AVI) or Windows Media video "
                                                "format.\n\nContinue ?"),
                                 platform::MB_YESNO) == platform::IDNO)
            return false;
    }
    if (store.DvdActive && s.MaxFileTime > 0)
        ComputeDvdVideoBitrate(true);
    if (s.VideoBitrate == 0 && s.VideoOnly &&
        isFormat(s.Protocol, Format::Mpeg2, Format::WindowsMedia, Format::Dvd,
                 Format::WindowsMediaMpeg4)) {
        platform::messageBox(QStringLiteral("Video bitrate not specified"));
        return false;
    }
    return true;
}

void RecordingControl::recordToggle() {
    if (toggleGuard_)
        return;
    if (closingCapture_) {
        // The capture process is still finishing: the press is kept for then.
        pressRecord(false);
        return;
    }
    RecordingState& state = recordingState();
    // From here to the end a start is under way: a record press now asks
    // for its stop.
    struct Starting {
        bool& flag;
        bool handedOn = false; // the start goes on after this call
        ~Starting() {
            if (!handedOn)
                flag = false;
        }
    } starting{starting_};
    starting_ = !state.Recording && !state.StopRequest;
    Settings& s = settings();
    if (!state.Recording && state.StopRequest) {
        // Stop was pressed before the start it follows was taken (or after
        // the recording had ended by itself): there is nothing to stop, and
        // the pending start is withdrawn.
        state.StopRequest = false;
        state.StartRequest = false;
        host_.setRecordButton(false);
        setStatus(QStringLiteral("Recording canceled"));
        restartTimer();
        return;
    }
    if (!state.Recording && !preStartChecks()) {
        host_.setRecordButton(false);
        // The tick that took the request stopped the timer: the panel goes
        // on ticking, and the next request is heard.
        restartTimer();
        takeRequestsSoon();
        return;
    }
    toggleGuard_ = true;
    state.MeasuredFps = 0;
    if (s.AudioGopher && s.Hide) {
        platform::messageBox(
            QStringLiteral("Universal Audio Driver cannot be enabled in hide mode"));
        toggleGuard_ = false;
        restartTimer();
        takeRequestsSoon();
        return;
    }
    if (!state.Recording)
        managedAudio_ = s.AudioGopher && !s.VideoOnly;
    if (state.StopRequest || state.Recording) {
        stopping_ = true;
        stopPath();
        stopping_ = false;
        toggleEnded();
        return;
    }
    // The start may go on from the event loop (the recorder's windows leave
    // the rectangle first); the toggle ends with it.
    starting.handedOn = true;
    startPath([this] {
        starting_ = false;
        toggleEnded();
    });
}

void RecordingControl::toggleEnded() {
    toggleGuard_ = false;
    restartTimer();
    // What was asked for meanwhile comes next.
    takeRequestsSoon();
}

void RecordingControl::stopPath() {
    RecordingState& state = recordingState();
    stopTimer();
    // The next recording may be started by a click (a hot key pressed while
    // this one closes says otherwise).
    startedByHotKey_ = false;
    state.StopRequest = false;
    closeRecording([this] { afterStop(); });
}

void RecordingControl::afterStop() {
    host_.setRecordButton(false);
    const Settings& s = settings();
    StartupFacts& f = facts();
    if (f.StartedByScheduler && !scheduledOpen().address.isEmpty() && !browserTitle_.isEmpty() &&
        s.CloseBr)
        closeScheduledBrowser();
    if (s.MakeDVD && formatDescriptor(s.Protocol).dvd) {
        if (!host_.openRecordingsListForDvd())
            // the recordings list that makes DVD folders is not part of this program yet
            setStatus(QStringLiteral("DVD folders are not made yet: no recordings list"));
    }
    startWindowWatch();
    f.StartedByScheduler = false;
}

void RecordingControl::startPath(std::function<void()> done) {
    RecordingState& state = recordingState();
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    const StartupFacts& f = facts();
    // The file is the truth: the graph reads it again when it is built, and
    // the name must have the extension of the format it records.
    store.loadSettings();
    // Without a recording folder there is no name to make: asked for below.
    if (!s.RecordingFolder.isEmpty() && !makeFileName()) {
        platform::messageBox(QStringLiteral("Cannot make file name"));
        state.Recording = false;
        host_.setRecordButton(false);
        done();
        return;
    }
    host_.closeMarkerWindow();
    if (f.IsVistaOrLater && s.Spekto == 2) {
        s.Spekto = 1;
        s.AudioSource = QStringLiteral("VarAru5");
        s.AudioOutput = QStringLiteral("Out");
        s.AudioOnly = 0;
        s.VideoOnly = 0;
        store.saveSettings();
    }
    host_.setRecordButton(true);
    if (s.RecordingFolder.isEmpty()) {
        host_.setRecordButton(false);
        platform::messageBox(QStringLiteral("The recording folder is not specified. Click OK to "
                                            "continue and choose a folder to save recordings"));
        if (!host_.openSettingsDialog())
            // the settings dialog is not part of this program yet
            setStatus(QStringLiteral("Set \"Recording Folder: \" in Settings.ini"));
        done();
        return;
    }
    stopTimer();
    startTime_ = 0; // until this recording runs
    pausedMs_ = 0;
    sizeOpened_ = false;
    newTabWarned_ = false;
    if (managedAudio_) {
        startManagedRecording();
        done();
        return;
    }
    if (f.IsVistaOrLater && s.BasicTheme == 1)
        startThemeSwitcher(ThemeJob::BasicTheme, this, [](bool) {});
    setStatus(QStringLiteral("Initialize recording..."));
    if (s.Hide && startedByHotKey_)
        host_.hidePanel();
    host_.showMarkers(false);
    if (s.HideWindow && !s.ShowInfo)
        host_.showBackgroundModeHint();
    if (panelMayBeRecorded() && !host_.askContinueRecording()) {
        // "Setup": the panel's behaviour while recording is chosen instead.
        host_.setRecordButton(false);
        host_.showMarkers(true);
        host_.restorePanel();
        host_.openHideModeDialog();
        done();
        return;
    }
    state.Recording = true;
    RecordingRequest request;
    request.outputFile = recordingPath_;
    request.screen = host_.screenFacts();
    request.stopRequest = &state.StopRequest;
    request.testRecording = testRecordingRequested_;
    testRecordingRequested_ = false;
    // The screen first (a desktop may ask its user which one to share), then
    // the recorder's own windows leave the picture: the graph is built once
    // they have gone, with the screen held ready until then.
    engine_.prepareScreen(s.Cursor != 0,
                          [self = QPointer<RecordingControl>(this), request,
                           done = std::move(done)](std::shared_ptr<void> hold) mutable {
                              if (!self)
                                  return;
                              self->host_.clearRecordingView([self, request, done = std::move(done),
                                                              hold = std::move(hold)]() mutable {
                                  if (!self)
                                      return;
                                  self->buildAndRun(request);
                                  hold.reset();
                                  done();
                              });
                          });
}

void RecordingControl::buildAndRun(RecordingRequest& request) {
    RecordingState& state = recordingState();
    const Settings& s = settings();
    const StartupFacts& f = facts();
    if (startRecording(engine_, request, startHelp())) {
        if (s.Hide == 2)
            host_.minimizePanel();
        startSilenceProgram(this);
        if (s.MaxFileTime > 0)
            engine_.limit(s.MaxFileTime);
        startTime_ = engine_.startTime();
        ticks_ = 0;
        if (f.StartedByScheduler && !scheduledOpen().address.isEmpty() && s.CloseBr)
            captureBrowserTitleLater();
        emit recordingStarted();
        return;
    }
    closeRecording();
    state.Recording = false;
}

// The panel stays on the screen over the recorded columns, and the user
// asked to be told.
bool RecordingControl::panelMayBeRecorded() const {
    const Settings& s = settings();
    const StartupFacts& f = facts();
    if (s.HideWindow || s.Hide == 1 || f.StartedByScheduler || !(s.ShowMsg & 1) ||
        !(f.IsWindows8 || s.BasicTheme == 0))
        return false;
    const int left = host_.panelLeft();
    return left > s.xTop && left < s.xBottom;
}

// ---- File name ---------------------------------------------------------------

int RecordingControl::makeFileName() {
    const Settings& s = settings();
    const StartupFacts& f = facts();
    QString base = f.RequestedFile;
    if (base.isEmpty() && s.HideWindow) {
        // Background mode names the recording after the picked window.
        const ScreenFacts screen = host_.screenFacts();
        if (screen.PickedWindow)
            base = cleanRecordingName(screen.PickedWindowTitle).left(100);
    }
    const std::optional<QString> path = recordingPathFor(base, s.RecordingFolder, s.Protocol);
    if (!path)
        return 0;
    recordingPath_ = *path;
    recordingFileName_ = QFileInfo(recordingPath_).fileName();
    recordingState().RecordingPath = recordingPath_;
    return 1;
}

// ---- External capture process ------------------------------------------------

void RecordingControl::startManagedRecording() {
    const auto launched = [this](bool ok) {
        if (ok)
            return;
        host_.setRecordButton(false);
        platform::messageBox(QStringLiteral("Cannot start the Universal Audio Driver"));
    };
    if (!captureProcessRuns()) {
        launched(startExternalCapture() == 1);
        return;
    }
    // The capture process of an earlier recording is still there: it is
    // asked to end, and the start goes on once its window has gone. Requests
    // that come meanwhile are kept until then.
    const QString capture = title(titles::kCaptureProcess);
    platform::postMessage(capture, screenCaptureMessage(), 100, 0);
    closingCapture_ = true;
    platform::whenWindowGone(capture, kCaptureCloseWaitMs, this, [this, launched](bool gone) {
        closingCapture_ = false;
        if (!gone)
            platform::messageBox(
                QStringLiteral("Unable to start recording. Cannot close program PLQapx.exe"));
        launched(gone && startExternalCapture() == 1);
        takeRequestsSoon();
    });
}

int RecordingControl::startExternalCapture() {
    const Settings& s = settings();
    if (recordingPath_.isEmpty() && !makeFileName())
        return 0;
    if (platform::toAnsi(recordingPath_).contains('?')) {
        platform::messageBox(QStringLiteral("File name %1 cannot be used. Rename this file in "
                                            "Settings using ASCII (Roman) characters")
                                 .arg(recordingFileName_));
        return 0;
    }
    const QStringList arguments = {QStringLiteral("-file"),  recordingPath_,
                                   QStringLiteral("-fmt"),   QString::number(s.Protocol),
                                   QStringLiteral("-kv"),    QString::number(s.VideoBitrate),
                                   QStringLiteral("-ka"),    QString::number(s.AudioBitrate),
                                   QStringLiteral("-fr"),    QString::number(int(s.FrameRate)),
                                   QStringLiteral("-va"),    QString::number(s.VideoAccel),
                                   QStringLiteral("-cap"),   QStringLiteral("1"),
                                   QStringLiteral("-asrc"),  QStringLiteral("gopher"),
                                   QStringLiteral("-vista"), QStringLiteral("0"),
                                   QStringLiteral("-show"),  QStringLiteral("0"),
                                   QStringLiteral("-xT"),    QString::number(s.xTop),
                                   QStringLiteral("-yT"),    QString::number(s.yTop),
                                   QStringLiteral("-xB"),    QString::number(s.xBottom),
                                   QStringLiteral("-yB"),    QString::number(s.yBottom),
                                   QStringLiteral("-wnd"),   title(titles::kPanel),
                                   QStringLiteral("-aonly"), QString::number(s.AudioOnly),
                                   QStringLiteral("-usc"),   QString::number(s.Screen)};
    const platform::StartResult started = platform::startProgram(
        platform::programPath(QStringLiteral("PLQapx")), arguments, platform::ShowCommand::Hidden);
    if (!started.started)
        return 0;
    // The capture process waits for sound: nothing waits for the view.
    host_.clearRecordingView([] {});
    recordingState().Recording = true;
    setStatus(QStringLiteral("Initialize recording..."));
    setStatusWindow(QStringLiteral("Recording starts when audio is detected. If there is audio but "
                                   "recording does not start refresh your browser or media "
                                   "player."));
    if (s.Hide && startedByHotKey_)
        host_.hidePanel();
    host_.showMarkers(false);
    startTime_ = nowMs();
    if (facts().IsVistaOrLater && s.BasicTheme == 1)
        startThemeSwitcher(ThemeJob::BasicTheme, this, [](bool) {});
    return 1;
}

// ---- Closing -----------------------------------------------------------------

void RecordingControl::closeRecording(std::function<void()> then) {
    if (!captureProcessRuns()) {
        finishClosing();
        if (then)
            then();
        return;
    }
    // The capture process finishes its file before it goes: the close goes
    // on once its window has gone. Requests that come meanwhile are kept.
    const QString capture = title(titles::kCaptureProcess);
    platform::postMessage(capture, screenCaptureMessage(), 100, 0);
    closingCapture_ = true;
    platform::whenWindowGone(capture, kCaptureEndWaitMs, this, [this, then](bool) {
        closingCapture_ = false;
        finishClosing();
        if (then)
            then();
        takeRequestsSoon();
    });
}

void RecordingControl::finishClosing() {
    RecordingState& state = recordingState();
    const Settings& s = settings();
    const bool ownGraph = !managedAudio_;
    if (ownGraph && state.Recording)
        setStatusWindow(formatDescriptor(s.Protocol).asf
                            ? QStringLiteral("Closing recording.\r\nPlease wait...This could take "
                                             "a few moments.")
                            : QStringLiteral("Closing recording.\r\nPlease wait..."));
    host_.setRecordButton(false);
    host_.setPauseButton(false);
    stopTimer();
    host_.setPanelTitle(title(titles::kPanel));
    if (ownGraph && engine_.hasGraph()) {
        host_.setStatusWindowText(QString());
        host_.setStatusWindowText(QStringLiteral("Stopping. Please wait..."));
        engine_.stop();
        engine_.closePreview();
        engine_.reset();
    }
    // Back only once nothing is recorded any more.
    host_.restoreRecordingView();
    host_.restorePanel();
    host_.showMarkers(true);
    state.Recording = false;
    state.PauseState = 0;
    if (ownGraph && formatDescriptor(s.Protocol).asf) {
        const QString folder = s.RecordingFolder;
        QFile::remove(folder + QStringLiteral("/TRV_Merged.wmv"));
        replaceWithPausedMerge(folder + QStringLiteral("/TRV_Paused.wmv"));
    }
    setStatus(QStringLiteral("Recording Stopped: %1 MB")
                  .arg(QString::number(double(fileLength()) / 1048576.0, 'f', 2)));
    host_.removeStatusWindow();
    statusWindowText_.clear();
    pausedMs_ = 0;
    emit recordingClosed(recordingPath_);
    if (formatDescriptor(s.Protocol).convertsToMp4)
        startConversion();
}

// The pause-and-merge result of this recording takes the recording's place
// in one atomic step, so the recording is never gone before its replacement
// is there. A file of that name that was not written during this recording
// (an older one, or anyone else's) is left alone, and so is the recording.
void RecordingControl::replaceWithPausedMerge(const QString& paused) {
    const QFileInfo merged(paused);
    if (!merged.isFile())
        return;
    const qint64 written = merged.lastModified().toMSecsSinceEpoch();
    // File times on FAT drives are kept in steps of two seconds.
    constexpr qint64 kCoarsestFileTimeMs = 2000;
    if (merged.size() == 0 || startTime_ <= 0 || written < startTime_ - kCoarsestFileTimeMs) {
        DebugTrace(QStringLiteral("%1 is not from this recording; %2 is kept")
                       .arg(merged.fileName(), recordingFileName_));
        return;
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(paused.toStdString()),
                            std::filesystem::path(recordingPath_.toStdString()), error);
    if (error)
        DebugTrace(QStringLiteral("%1 cannot replace %2 (%3); both are kept")
                       .arg(merged.fileName(), recordingFileName_,
                            QString::fromStdString(error.message())));
}

void RecordingControl::onEngineFailure(const QString& detail) {
    if (!recording())
        return;
    // The engine stopped the graph and kept what was written; the recording
    // ends here and the user hears what happened.
    stopTimer();
    closeRecording();
    platform::messageBox(QStringLiteral("The recording stopped because of an error: %1\n\nWhat "
                                        "was recorded until then is kept in %2")
                             .arg(detail, recordingPath_));
    restartTimer();
}

qint64 RecordingControl::fileLength() const {
    return recordingPath_.isEmpty() ? 0 : QFileInfo(recordingPath_).size();
}

// ---- Supervision -------------------------------------------------------------

void RecordingControl::setReady() {
    ready_ = true;
    takeRequestsSoon();
}

void RecordingControl::takeRequestsSoon() {
    if (takePosted_)
        return;
    takePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            takePosted_ = false;
            takeRequests();
        },
        Qt::QueuedConnection);
}

// Start and stop end the tick that takes them; pause and resume do not.
bool RecordingControl::takeRequests() {
    if (!ready_ || taking_ || toggleGuard_ || closingCapture_)
        return false; // taken when what runs now has finished
    RecordingState& state = recordingState();
    taking_ = true;
    bool ended = false;
    if (state.StartRequest) {
        state.StartRequest = false;
        stopTimer();
        recordToggle();
        ended = true;
    } else if (state.StopRequest) {
        stopTimer();
        state.PauseState = 0;
        recordToggle();
        ended = true;
    } else if (state.Recording && (engine_.built() || managedAudio_)) {
        const QString capture = title(titles::kCaptureProcess);
        switch (state.PauseState.load()) {
        case 1:
            state.PauseState = 2;
            pausedSinceMs_ = nowMs();
            DebugTrace(QStringLiteral("\r\nRecording paused"));
            stopTimer();
            if (!managedAudio_)
                engine_.pause();
            else
                platform::sendMessage(capture, screenCaptureMessage(), 600, 500);
            host_.setPauseButton(true);
            host_.restorePanel();
            previewShownBeforePause_ = host_.previewShown();
            if (settings().VideoPreview)
                host_.setPreviewShown(true);
            startWindowWatch();
            restartTimer();
            break;
        case 3:
            stopTimer();
            // The preview goes back to how the recording showed it.
            if (!previewShownBeforePause_)
                host_.setPreviewShown(false);
            state.PauseState = 0;
            // Paused time by the clock: ticks can come late, a clock does not.
            pausedMs_ += nowMs() - pausedSinceMs_;
            DebugTrace(QStringLiteral("\r\nRecording resumed"));
            if (!managedAudio_) {
                const EngineOutcome resumed = engine_.run();
                showOutcome(resumed, startHelp());
                if (resumed.ok) {
                    startSilenceProgram(this);
                    host_.setPauseButton(false);
                }
            } else {
                platform::sendMessage(capture, screenCaptureMessage(), 700, 500);
            }
            restartTimer();
            break;
        default: // 2: paused, counted when the recording resumes
            break;
        }
    }
    taking_ = false;
    if (state.StartRequest || state.StopRequest ||
        (state.Recording && (state.PauseState == 1 || state.PauseState == 3)))
        takeRequestsSoon();
    return ended;
}

void RecordingControl::onTick() {
    RecordingState& state = recordingState();
    ++panelTicks_;
    if (takeRequests())
        return;
    if (panelTicks_ == 3)
        startWindowWatch();
    Settings& s = settings();
    if (state.Recording && s.HideWindow)
        checkWatchedWindow();
    if (state.Recording && state.PauseState == 0)
        supervise();
    else if (s.KeepAlive == 2)
        s.KeepAlive = 1;
}

void RecordingControl::supervise() {
    RecordingState& state = recordingState();
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    if (s.KeepAlive == 1) {
        s.KeepAlive = 2; // in memory: back to 1 when paused or stopped
        const QRect d = host_.screenFacts().DesktopBounds;
        host_.movePointer(QPoint(d.center().x(), d.top() + d.height() + 50));
    } else if (s.KeepAlive == 2) {
        host_.nudgePointer(0, 2);
    }
    const qint64 length = fileLength();
    const bool fileThere = QFileInfo::exists(recordingPath_);
    if (managedAudio_ && !fileThere) {
        // The capture process writes once it hears sound; the recording's
        // time starts then.
        setStatusWindow(QStringLiteral("Waiting for audio stream..."));
        return;
    }
    if (length == 0 && ++emptySizeCount_ >= 30) {
        stopTimer();
        platform::messageBox(
            QStringLiteral("Recording error (x013). Pellora Video Capture will close now"));
        host_.closeProgram();
        return;
    }
    if (++ticks_ == 1)
        setStatus(recordingFileName_);
    if (!managedAudio_) {
        state.MeasuredFps =
            s.AudioOnly ? double(int(s.FrameRate)) : double(engine_.timing().GrabberFps.load());
        const QString line = engine_.timing().statusText();
        if (!line.isEmpty())
            DebugTrace(QStringLiteral("\r\n%1").arg(line));
        const int measured = int(state.MeasuredFps.load());
        if (measured > 0 && measured + 3 < int(s.FrameRate)) {
            if (++slowCount_ > 4) {
                slowCount_ = 0;
                lowestFps_ = std::min(lowestFps_, measured);
                setStatus(isFormat(s.Protocol, Format::WindowsMedia)
                              ? QStringLiteral("(!) Frame Rate too high...Use MPEG-2")
                              : QStringLiteral("(!) Frame Rate too high..."));
            }
        }
    } else if (ticks_ == 1) {
        startTime_ = nowMs();
    }
    store.MaxFileBytes = qint64(s.MaxFileSize) * 1048576;
    if (store.MaxFileBytes != 0 && length >= store.MaxFileBytes) {
        stopForLimit(QStringLiteral("Recording Stopped. File size exceeded"));
        return;
    }
    const qint64 now = nowMs();
    // The file itself ends at the limit (set when the graph started); this
    // is when the recording is closed.
    if (s.MaxFileTime > 0 && now >= startTime_ + qint64(s.MaxFileTime) * 1000 + pausedMs_) {
        stopForLimit(QStringLiteral("Recording Stopped. File time exceeded"));
        host_.setPanelTitle(title(titles::kPanel));
        return;
    }
    StatusFacts f;
    f.protocol = s.Protocol;
    f.basicSetUp = s.Screen == 1;
    f.managedAudio = managedAudio_;
    f.audioOnly = s.AudioOnly;
    f.videoOnly = s.VideoOnly;
    f.videoBitrate =
        formatDescriptor(s.Protocol).dvd ? dvdValues().DvdVideoBitrate : s.VideoBitrate;
    f.audioBitrate = s.AudioBitrate;
    f.frameRate = int(s.FrameRate);
    f.measuredFps = int(state.MeasuredFps.load());
    f.videoCodec = s.VideoCodec;
    f.resize = s.Resize;
    f.outputSize = s.vSize;
    f.megabytes = double(length) / 1048576.0;
    f.maxFileSize = s.MaxFileSize;
    f.elapsedSeconds = (now - startTime_ - pausedMs_) / 1000;
    f.maxFileTime = s.MaxFileTime;
    f.maxFileTimeText = store.MaxFileTimeText;
    setStatusWindow(statusBlock(f));
}

void RecordingControl::stopForLimit(const QString& text) {
    RecordingState& state = recordingState();
    DebugTrace(QStringLiteral("\r\nLimit reached: %1").arg(text));
    stopTimer();
    state.PauseState = 0;
    state.StopRequest = true;
    const bool scheduled = facts().StartedByScheduler;
    recordToggle();
    if (!scheduled) {
        host_.playSound(platform::programPath(QStringLiteral("ding.wav")));
        setStatus(text);
    }
    facts().StartedByScheduler = false;
}

// ---- Hot-key requests --------------------------------------------------------

void RecordingControl::onRecordStopPause(qint64 wParam, qint64) {
    RecordingState& state = recordingState();
    // Every press counts; the hot keys already leave out a held key's repeats.
    if (wParam == 1) {
        if (state.Recording && state.PauseState == 0) {
            state.PauseState = 1;
        } else if (state.Recording && state.PauseState == 2) {
            host_.hidePanel();
            host_.setPreviewShown(false);
            previewShownBeforePause_ = false;
            state.PauseState = 3;
        } else if (!state.Recording && !starting_) {
            setStatus(QStringLiteral("Nothing to pause: no recording is running"));
        }
    } else if (wParam == 0) {
        pressRecord(true);
        return;
    }
    takeRequestsSoon();
}

bool RecordingControl::pressRecord(bool byHotKey) {
    RecordingState& state = recordingState();
    bool stops = false;
    const bool closing = stopping_ || closingCapture_;
    if ((state.Recording || starting_) && !closing) {
        if (byHotKey)
            host_.removeStatusWindow();
        state.StopRequest = true;
        stops = true;
    } else if (state.StartRequest && !closing) {
        // Pressed again before the start was taken: the start is withdrawn.
        state.StopRequest = true;
        stops = true;
    } else {
        // Nothing records, or the recording is closing: a new one.
        startedByHotKey_ = byHotKey;
        state.StartRequest = true;
    }
    takeRequestsSoon();
    return stops;
}

// ---- MP4 conversion ----------------------------------------------------------

void RecordingControl::startConversion() {
    if (recordingPath_.size() < 5 || conversion_)
        return;
    const Settings& s = settings();
    conversionOutput_ = recordingPath_.left(recordingPath_.size() - 4) + QStringLiteral(".mp4");
    const QString program = platform::programPath(QStringLiteral("ffmpeg"));
    conversion_ = std::make_unique<QProcess>();
    conversion_->setProgram(program);
    conversion_->setArguments({QStringLiteral("-y"), QStringLiteral("-i"), recordingPath_,
                               QStringLiteral("-r"), QString::asprintf("%.2f", double(s.FrameRate)),
                               QStringLiteral("-b"), QStringLiteral("%1k").arg(s.VideoBitrate),
                               QStringLiteral("-ab"), QStringLiteral("%1k").arg(s.AudioBitrate),
                               QStringLiteral("-async"), QStringLiteral("1"), conversionOutput_});
    conversion_->setWorkingDirectory(platform::programFolder());
    conversion_->setStandardInputFile(QProcess::nullDevice());
    conversion_->setStandardOutputFile(QProcess::nullDevice());
    conversion_->setStandardErrorFile(QProcess::nullDevice());
    conversion_->start();
    if (!conversion_->waitForStarted(5000)) {
        conversion_.reset();
        platform::messageBox(
            QStringLiteral("Cannot find or open file %1").arg(QStringLiteral("ffmpeg")));
        return;
    }
    // While it runs the converter's window is known by its program's path;
    // a close request to it ends the conversion.
    conversionTitle_ = std::make_unique<platform::OwnedTitle>(program, &conversionWindow_);
    conversionSamples_ = 0;
    conversionSame_ = 0;
    conversionLast_ = 0;
    QTimer::singleShot(3000, this, [this] {
        if (!conversion_)
            return;
        if (!QFile::exists(conversionOutput_))
            setStatus(QStringLiteral("Error openning recording."));
        conversionPoll_.start(250);
    });
}

void RecordingControl::pollConversion() {
    const qint64 length = QFileInfo(conversionOutput_).size();
    ++conversionSamples_;
    const double mb = double(length) / 1048576.0;
    setStatus(QStringLiteral("Converting to MP4: %1 MB / %2")
                  .arg(QString::number(mb, 'f', 2))
                  .arg(conversionSamples_ / 4));
    if (length != 0 && length == conversionLast_)
        ++conversionSame_;
    else
        conversionSame_ = 0;
    if (length != 0)
        conversionLast_ = length;
    const bool ended = conversion_ && conversion_->state() == QProcess::NotRunning;
    if (conversionSame_ > 9 || ended) {
        conversionPoll_.stop();
        if (conversion_) {
            conversion_->waitForFinished(10000);
            conversion_.reset();
        }
        conversionTitle_.reset();
        setStatus(QStringLiteral("Done converting: %1 MB / %2 seconds")
                      .arg(QString::number(double(QFileInfo(conversionOutput_).size()) / 1048576.0,
                                           'f', 2))
                      .arg(conversionSamples_ / 4));
        emit conversionFinished(conversionOutput_);
    }
}

// ---- Scheduled recordings with an opened address -------------------------------

void RecordingControl::captureBrowserTitleLater() {
    QTimer::singleShot(15000, this, [this] {
        if (!recording())
            return;
        const Settings& s = settings();
        const QPoint centre((s.xTop + s.xBottom) / 2, (s.yTop + s.yBottom) / 2);
        QString t = host_.windowTitleAt(centre);
        if (t.isEmpty())
            t = host_.activeWindowTitle();
        browserTitle_ = t;
        setStatus(t);
    });
}

void RecordingControl::closeScheduledBrowser() {
    scheduledOpen().address.clear();
    const QString t = browserTitle_;
    browserTitle_.clear();
    // Only a browser's window is closed: the title may name anything else
    // that was in front when it was taken.
    if (!isBrowserTitle(t))
        return;
    // A second after the recording, then once a second while a window of
    // that title is still there to be asked (at most five times).
    QTimer::singleShot(1000, this, [this, t] { closeBrowserWindow(t, 5); });
}

void RecordingControl::closeBrowserWindow(const QString& browser, int triesLeft) {
    if (triesLeft > 0 && host_.closeWindowTitled(browser)) {
        DebugTrace(QStringLiteral("\r\nClosing the browser window: %1").arg(browser));
        QTimer::singleShot(
            1000, this, [this, browser, triesLeft] { closeBrowserWindow(browser, triesLeft - 1); });
        return;
    }
    platform::postMessage(title(titles::kScheduler), platform::WM_SHOWWINDOW, 9, 0);
}

// ---- The window watch --------------------------------------------------------

void RecordingControl::startWindowWatch() {
    host_.startWindowWatch();
}

void RecordingControl::checkWatchedWindow() {
    const WatchedWindow w = host_.watchedWindow();
    switch (watchedWindowAction(w, newTabWarned_)) {
    case WatchedWindowAction::WarnNewTab:
        newTabWarned_ = true;
        setStatus(QStringLiteral("%1 *%2").arg(w.title).arg(quint64(w.id)));
        stopTimer();
        platform::messageBox(QStringLiteral(
            "Recording window is closed when opening a New Tab!\n\nTo continue recording close "
            "the New Tab window. Use the BROWSER button on Pellora Video Capture if you want to "
            "open another browser window."));
        // The recording goes on: its limits and status are kept up again.
        restartTimer();
        break;
    case WatchedWindowAction::Restore:
        // A quarter of a second for the window to finish minimising, then back.
        stopTimer();
        QTimer::singleShot(250, this, [this, w] {
            host_.restoreWindow(w.id);
            DebugTrace(QStringLiteral("\r\nRecorded window restored: %1").arg(w.title));
            restartTimer();
        });
        break;
    case WatchedWindowAction::None:
        break;
    }
}

} // namespace recorder
