#pragma once
// The recording engine's one home: the main graph of the recordings with its
// control and window interfaces and its filter slots, the snapshot graph of
// the still pictures, the frame-timing statistics, the hooks into the parts
// that own windows, and the facts about the screen the engine is given for a
// build. Whoever records owns one engine and hands it to the plans; nothing
// else reaches the graphs. Main thread only, except where a field says so.

#include "platform/media/filter.h"
#include "platform/media/filtergraph.h"
#include "platform/media/interfaces.h"
#include "recorder/engine/enginehooks.h"
#include "recorder/engine/frametiming.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace recorder {

using platform::media::FilterGraph;
using platform::media::FilterGraphPtr;
using platform::media::FilterPtr;
using platform::media::HRESULT;
using platform::media::VideoWindow;

// What the capture-region parts know about the screen, given to the engine
// for a build (read, never written, by the engine).
struct ScreenFacts {
    double WidthScale = 1.0; // display scale factors, device / logical pixels
    double HeightScale = 1.0;
    bool ScalingActive = false;      // the factors differ from 1
    std::uintptr_t PickedWindow = 0; // X11 window id of the picked window; 0 none
    QString PickedWindowTitle;
    QRect DesktopBounds;     // the whole desktop, device pixels
    QVector<QRect> Monitors; // monitor 1 first
};

// Flags of the recording control the engine reads.
struct RecordingFlags {
    bool Recording = false; // a recording runs (still pictures place their window by it)
    // Set while a stop is under way; the frame timing stops measuring. Owned by
    // the recording control, read on the streaming thread. May be null.
    const std::atomic<bool>* StopRequest = nullptr;
};

struct RecordingEngine {
    RecordingEngine() = default;
    ~RecordingEngine();
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // The main graph and its control and window interfaces (the graph's own).
    FilterGraphPtr m_pGB;
    FilterGraph* m_pMC = nullptr;
    VideoWindow* pVW = nullptr;
    bool pBV = false;

    // The snapshot graph of the still pictures.
    FilterGraphPtr m_pGB1;
    FilterGraph* m_pMC1 = nullptr;
    VideoWindow* pVW1 = nullptr;
    bool pBV1 = false;
    FilterPtr StillFilter; // "ZovOve"; kept until the next picture replaces it

    // Filter slots; the same slot serves different filters in different formats.
    FilterPtr ScreenSourceFilter;
    FilterPtr SampleGrabberFilter;
    std::shared_ptr<platform::media::SampleGrabber> Grabber;
    FilterPtr AudioSourceFilter;
    FilterPtr SecondAudioSourceFilter;
    FilterPtr VideoEncoderFilter;
    FilterPtr AudioEncoderFilter;
    FilterPtr SecondAudioEncoderFilter;
    FilterPtr MultiplexerFilter;
    FilterPtr SinkFilter;
    FilterPtr ScalerFilter;
    FilterPtr TeeFilter;
    FilterPtr PreviewConverterFilter;
    FilterPtr RecordingConverterFilter;
    FilterPtr RendererFilter;
    FilterPtr AsfWriterFilter;
    FilterPtr AcmWrapperFilter;
    FilterPtr WavDestFilter;

    // Interface slots.
    std::shared_ptr<platform::media::FileSinkFilter> FileSink;
    std::shared_ptr<platform::media::CompressDialogs> CodecDialogs;

    // Frame timing of the running recording: the statistics outlive each
    // recording, the callback lives from attach to stop.
    FrameTimingStats Timing;
    std::unique_ptr<CGrabCB> GrabCallback;
    std::thread FrameMonitorThread; // the short-lived attach thread

    // Values owned by the build.
    bool PreviewActive = false;          // the recording shows the preview window
    bool TestRecordingRequested = false; // the next build is a test recording
    bool FirstTestRecording = true;      // cleared by the first test recording of a run
    bool ScalingOverride = false;        // background mode keeps logical pixels
    QString OutputFileName;              // the file the recording writes
    qint64 RunningSinceMs = -1;          // steadyNowMs() when the graph last started running
    QString FailureText;              // what stopped the last recording by itself; empty when none
    std::uintptr_t PreviewDialog = 0; // the preview dialog's window while a recording shows it
    qint64 StartTime = 0;             // ms since the epoch when the recording started running
    std::unique_ptr<QObject> FailureContext; // receives the graph's failures on the main thread

    // Given by the owner before a build.
    ScreenFacts Screen;
    RecordingFlags Flags;
    EngineHooks Hooks;
};

// The monotonic clock, in milliseconds from an arbitrary point.
qint64 steadyNowMs();

// The main graph's life.
HRESULT CreateMainGraph(RecordingEngine& g);
void TearDownMainGraph(RecordingEngine& g);
void ReleaseMainGraph(RecordingEngine& g);
void ResetMainGraph(RecordingEngine& g);

} // namespace recorder
