#pragma once
// Frame timing of a running recording: the sample grabber shows each video
// frame to `CGrabCB`, which checks that the frame times grow, averages the
// gaps over 100 frames into a frame rate and writes a one-line status text.
// The recording control reads the rate and the text once per second.

#include "platform/media/interfaces.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace recorder {

struct EngineState;

// Written by the callback on the streaming thread, read on the main thread.
struct FrameTimingStats {
    std::atomic<double> PrevSampleTime{0}; // s; stream time of the last accepted frame, 0 none
    std::atomic<int> FrameGapSum{0};       // ms since the last rate update
    std::atomic<int> FrameGapCount{0};     // gaps added since the last rate update
    std::atomic<int> GrabberFps{0};        // last computed rate; 0 until the first update

    // The last status line (at most 1000 characters). Main thread.
    QString statusText() const;
    // Streaming thread: replaces the line unless a reader holds it right now
    // (then this frame's line is skipped; it is only a trace). No allocation.
    void setStatusText(const char* text);

private:
    mutable std::mutex textMutex_;
    char text_[1001] = {};
};

class CGrabCB final : public platform::media::SampleGrabberCB {
public:
    // `stopRequest` (may be null): while set, frames are not measured.
    CGrabCB(FrameTimingStats& stats, const std::atomic<bool>* stopRequest)
        : stats_(stats), stopRequest_(stopRequest) {}

    platform::media::HRESULT SampleCB(double sampleTime,
                                      const platform::media::MediaSample* sample) override;
    platform::media::HRESULT BufferCB(double sampleTime, const std::uint8_t* data,
                                      long length) override;

private:
    FrameTimingStats& stats_;
    const std::atomic<bool>* stopRequest_;
};

// Adds "SampleGrabber" to the main graph and keeps its grabber interface;
// 0 (with only a trace) when it cannot, and the caller goes on without it.
int InstallSampleGrabber(EngineState& g);
// Starts measuring the running graph (on a short thread of its own).
void AttachFrameMonitor(EngineState& g);
// Detaches and destroys the callback; no call reaches it afterwards.
void DetachFrameMonitor(EngineState& g);

} // namespace recorder
