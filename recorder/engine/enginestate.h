#pragma once
// The engine's own state: the main graph of the recordings with its control
// and window interfaces and its filter slots, the still-picture graph, the
// frame-timing statistics, the request of the recording being built and the
// outcome the build reports. Only the engine's files include this header;
// everyone else goes through `RecordingEngine`. Main thread only, except
// where a field says so.

#include "platform/media/filter.h"
#include "platform/media/filtergraph.h"
#include "platform/media/interfaces.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/engine/enginehost.h"
#include "recorder/engine/frametiming.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/recordingrequest.h"
#include "recorder/engine/wmprofilebuilder.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <thread>

namespace recorder {

using platform::media::FilterGraph;
using platform::media::FilterGraphPtr;
using platform::media::FilterPtr;
using platform::media::HRESULT;
using platform::media::VideoWindow;

struct EngineState {
    explicit EngineState(EngineHost& host) : host(host) {}
    ~EngineState();
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    EngineHost& host;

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

    // Filter slots; the same slot serves different filters in different
    // formats. The teardown releases them in `kTeardownOrder`.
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

    // The recording being built: its request, the settings the plans work on
    // (a copy of the request's, changed where a plan settles a value), and
    // what the build reports.
    RecordingRequest request;
    Settings values;
    EngineOutcome outcome;
    DvdValues dvd;             // the DVD values of this build
    WmProfileBuilder profiles; // the Windows Media profile of this build

    // Values owned by the build.
    bool PreviewActive = false;       // the recording shows the preview window
    bool FirstTestRecording = true;   // cleared by the first test recording of a run
    bool ScalingOverride = false;     // background mode keeps logical pixels
    qint64 RunningSinceMs = -1;       // steadyNowMs() when the graph last started running
    QString FailureText;              // what stopped the last recording by itself; empty when none
    std::uintptr_t PreviewDialog = 0; // the preview dialog's window while a recording shows it
    qint64 StartTime = 0;             // ms since the epoch when the recording started running
    std::unique_ptr<QObject> FailureContext; // receives the graph's failures on the main thread
};

// The main graph's life.
HRESULT CreateMainGraph(EngineState& g);
void TearDownMainGraph(EngineState& g);
void ReleaseMainGraph(EngineState& g);
void ResetMainGraph(EngineState& g);

// What a build tells the user: a notice (the build goes on), a failure (the
// build stops; returns 0 for the plan to return), a question (the build
// stops until it is answered; returns 0).
void say(EngineState& g, const QString& text, const QString& caption = {});
int fail(EngineState& g, EngineStep step, const QString& text, const QString& filter = {},
         const QString& cause = {});
int ask(EngineState& g, EngineQuestion question);

} // namespace recorder
