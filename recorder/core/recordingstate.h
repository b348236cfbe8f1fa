#pragma once
// The state of the one recording the recorder can run at a time. The request
// flags are written by the user-interface thread, the hot keys and the
// message handlers, and taken by the recording control as soon as it can;
// the frame-timing callback writes MeasuredFps from the streaming thread.

#include <QString>

#include <atomic>

namespace recorder {

struct RecordingState {
    std::atomic<bool> Recording{false};    // a recording graph runs
    std::atomic<int> PauseState{0};        // 0 running, 1 pause asked, 2 paused, 3 resume asked
    std::atomic<bool> StartRequest{false}; // a start is asked for
    std::atomic<bool> StopRequest{false};  // a stop is asked for
    std::atomic<double> MeasuredFps{0};    // frames/s measured while recording
    QString RecordingPath;                 // the running or last recording (UI thread)
    qint64 StartTime = 0;                  // ms since the epoch (UI thread)
};

inline RecordingState& recordingState() {
    static RecordingState state;
    return state;
}

} // namespace recorder
