#pragma once
// The capture process: owns the window title "ScreenCap", listens to its
// sound source, records the rectangle with the recording engine once sound
// is heard, and reports to the recorder's frame window:
//   "screen capture message" 777   recording (the recorder shows "READY...")
//   "screen capture message" 107   paused (the recorder plays what was recorded)
//   "screen capture message" 102   the recording stopped by itself (failure)
//   "Push message" (rate, 1)       measured frames per second, each second
// It takes on its own title:
//   "screen capture message" (600, 500) pause, (700, 500) resume,
//   (100, 0) end; "packet ready" (100, any) end; WM_CLOSE end.
// Ending finishes the file and leaves the event loop with 0; a failure
// leaves it with 1. It also ends when the recorder's window goes away.
// Main thread.

#include "outside/PLQapx/captureargs.h"
#include "outside/PLQapx/soundwatch.h"
#include "platform/bus/windowbus.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/recordingrequest.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

namespace capture {

class CaptureProcess : public QObject, public platform::WindowHandler {
    Q_OBJECT
public:
    explicit CaptureProcess(CaptureArgs args);
    ~CaptureProcess() override;

    // Owns the title, starts watching the recorder and listening for sound;
    // false (with `error`) when any of it cannot be done.
    bool start(QString* error);

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

private:
    enum class State {
        Listening, // waiting for sound; nothing is written
        Starting,  // the graph is being built (messages may arrive meanwhile)
        Recording,
        Paused,
        Ending,
    };

    void onSoundHeard(double peakDb);
    void beginRecording();
    void pause();
    void resume();
    void requestEnd(int exitCode);
    void end(int exitCode);
    void fail(const QString& why);
    void reportFrameRate();
    void checkRecorder();
    void notify(platform::MessageId message, qint64 wParam, qint64 lParam);

    CaptureArgs args_;
    // The engine's news of a failed recording.
    struct EngineNews : recorder::EngineHost {
        explicit EngineNews(CaptureProcess& owner) : owner(owner) {}
        void recordingFailed(const QString& detail) override;
        CaptureProcess& owner;
    } news_{*this};
    recorder::RecordingEngine engine_{news_};
    recorder::RecordingRequest request_; // the file, the screen, the stop flag
    SoundWatch watch_;
    std::unique_ptr<platform::OwnedTitle> title_;
    QTimer rateTimer_;     // once a second while recording
    QTimer recorderCheck_; // looks for the recorder's window
    State state_ = State::Listening;
    bool pauseWanted_ = false; // a pause came before the recording could act on it
    int endWanted_ = -1;       // exit code of an end that came while starting; -1 none
    bool recorderSeen_ = false;
    std::atomic<bool> stopping_{false}; // read by the frame timing on the streaming thread

    const platform::MessageId screenCaptureMessage_;
    const platform::MessageId packetReady_;
    const platform::MessageId pushMessage_;
};

} // namespace capture
