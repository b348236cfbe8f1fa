#pragma once
// The life of one recording, from the record request to a finished file:
// the checks before starting, the file name, starting the engine (or the
// external capture process when the universal audio driver records the
// sound), the once-per-second supervision (limits, pause, frame rate,
// keep-alive, status text), stopping and closing, and the follow-ups (MP4
// conversion, closing the browser of a scheduled recording). Runs on the
// panel's thread. Requests left in the flags of `recordingState()` are taken
// at once (`takeRequestsSoon`), the supervision runs on the panel's timer 1.

#include "recorder/audio/audiohost.h"
#include "recorder/control/recordinghost.h"
#include "recorder/control/recordingstart.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/region/watchedwindow.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/bus/windowbus.h"

namespace recorder {

class RecordingControl : public QObject {
    Q_OBJECT
public:
    // `host` is what the control asks of the panel and the desktop;
    // `windows` what the engine asks of the panel (its place, the preview
    // dialog, the owner of codec dialogs); `hints` shows the sound set-up
    // hints the checks and the engine ask for.
    RecordingControl(RecordingHost& host, EngineHost& windows, audio::HintsWindow& hints,
                     QObject* parent = nullptr);
    ~RecordingControl() override;

    RecordingEngine& engine() { return engine_; }
    // The next recording is the whole-screen test recording.
    void requestTestRecording() { testRecordingRequested_ = true; }

    // The record/stop action: starts when nothing records, stops otherwise.
    void recordToggle();
    // Takes the waiting requests (start, stop, pause, resume) as soon as the
    // event loop is back. A request that comes while the panel is still
    // starting, or while a start or stop runs, is kept and taken once that
    // has finished.
    void takeRequestsSoon();
    // The panel has started: from now on requests are taken.
    void setReady();
    // The recording part of the panel's timer 1 (every second).
    void onTick();
    // "WM_RECORD_STOP_STR" (wParam 0) and "WM_RECORD_PAUSE_STR" (wParam 1).
    void onRecordStopPause(qint64 wParam, qint64 lParam);
    // A press of the record key (hot key or the panel's button): a stop
    // while a recording runs or starts, otherwise a start. True for a stop.
    bool pressRecord(bool byHotKey);
    // 1 with `RecordingPath` set, or 0 after its message.
    int makeFileName();
    // The universal audio driver's recordings: the external capture process.
    int startExternalCapture();
    // Ends the capture and finishes the file; then `then`. With the capture
    // process of the universal audio driver running, the close goes on once
    // that process has finished its file (at most 11 s later).
    void closeRecording(std::function<void()> then = {});

    // Where the recording control stands (for the panel and tests).
    bool recording() const;
    int pauseState() const;
    const QString& recordingPath() const { return recordingPath_; }
    const QString& browserTitle() const { return browserTitle_; }
    qint64 pausedMs() const { return pausedMs_; }
    bool converting() const { return conversion_ != nullptr; }
    // The text the status window shows now.
    const QString& statusWindowText() const { return statusWindowText_; }
    const QString& statusText() const { return statusText_; }

signals:
    void recordingStarted();
    void recordingClosed(const QString& path);
    void conversionFinished(const QString& mp4Path);

private:
    // The engine's host: the panel's windows, and the engine's news of a
    // failed recording for this control.
    struct EngineRelay : EngineHost {
        EngineRelay(EngineHost& windows, RecordingControl& owner)
            : windows(windows), owner(owner) {}
        QPoint panelTopLeft() const override;
        bool panelHiddenForRecording() const override;
        std::uintptr_t panelWindow() const override;
        std::uintptr_t showPreview(QPoint topLeft, int width, int height, bool hidden) override;
        bool previewOpen(std::uintptr_t window) const override;
        void closePreview(std::uintptr_t window) override;
        void focusWindow(std::uintptr_t window) override;
        void recordingFailed(const QString& detail) override;
        EngineHost& windows;
        RecordingControl& owner;
    };

    StartHelp startHelp() const;
    bool takeRequests();
    void stopPath();
    void afterStop();
    void finishClosing();
    void startManagedRecording();
    // The start; `done` runs once it has ended, either way (from the event
    // loop when the view had to be cleared first).
    void startPath(std::function<void()> done);
    void buildAndRun(RecordingRequest& request);
    void toggleEnded();
    bool panelMayBeRecorded() const;
    bool preStartChecks();
    void supervise();
    void stopForLimit(const QString& text);
    void onEngineFailure(const QString& detail);
    void replaceWithPausedMerge(const QString& paused);
    void startConversion();
    void pollConversion();
    void captureBrowserTitleLater();
    void closeScheduledBrowser();
    void closeBrowserWindow(const QString& browser, int triesLeft);
    void startWindowWatch();
    void checkWatchedWindow();
    qint64 fileLength() const;
    void setStatus(const QString& text);
    void setStatusWindow(const QString& text);
    void stopTimer();
    void restartTimer();

    RecordingHost& host_;
    audio::HintsWindow& hints_;
    EngineRelay relay_;
    RecordingEngine engine_;
    bool testRecordingRequested_ = false;
    QString recordingPath_;     // the file being (or last) recorded
    QString recordingFileName_; // its file part
    qint64 startTime_ = 0;      // ms since the epoch when the capture started
    qint64 pausedMs_ = 0;       // time spent paused
    qint64 pausedSinceMs_ = 0;  // ms since the epoch when the current pause began
    int lowestFps_ = 0;
    int slowCount_ = 0;
    int emptySizeCount_ = 0;
    int ticks_ = 0;      // supervised ticks of this recording
    int panelTicks_ = 0; // ticks since the panel started
    bool toggleGuard_ = false;
    bool ready_ = false;          // the panel has started
    bool taking_ = false;         // takeRequests runs
    bool takePosted_ = false;     // a takeRequests is on its way
    bool starting_ = false;       // the start path runs
    bool stopping_ = false;       // the stop path runs
    bool closingCapture_ = false; // waiting for the capture process to go
    bool managedAudio_ = false;
    bool verticalWarned_ = false;
    bool startedByHotKey_ = false;
    bool keepAliveActive_ = false;
    bool sizeOpened_ = false;
    bool newTabWarned_ = false;
    bool previewShownBeforePause_ = false;
    QString browserTitle_;
    QString statusWindowText_;
    QString statusText_;
    // MP4 conversion: ffmpeg runs while the recorder owns its title.
    std::unique_ptr<QProcess> conversion_;
    struct ConversionWindow : platform::WindowHandler {
        qint64 windowMessage(platform::MessageId message, qint64, qint64) override;
        RecordingControl* owner = nullptr;
    } conversionWindow_;
    std::unique_ptr<platform::OwnedTitle> conversionTitle_;
    QTimer conversionPoll_;
    QString conversionOutput_;
    int conversionSamples_ = 0;
    int conversionSame_ = 0;
    qint64 conversionLast_ = 0;
};

} // namespace recorder
