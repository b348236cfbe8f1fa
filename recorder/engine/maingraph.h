#pragma once
// The main recording graph and its filter slots: one graph per recording,
// filled by the plans of each format, run, paused and stopped by the
// recording control, emptied between recordings. Main thread only.

#include "platform/media/filter.h"
#include "platform/media/filtergraph.h"
#include "platform/media/interfaces.h"

#include <QString>

#include <memory>

namespace recorder {

using platform::media::FilterGraph;
using platform::media::FilterGraphPtr;
using platform::media::FilterPtr;
using platform::media::HRESULT;
using platform::media::VideoWindow;

struct MainGraph {
    // The graph and its control and window interfaces (the graph's own).
    FilterGraphPtr m_pGB;
    FilterGraph* m_pMC = nullptr;
    VideoWindow* pVW = nullptr;
    bool pBV = false;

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

    // Values owned by the build.
    bool PreviewActive = false;          // the recording shows the preview window
    bool TestRecordingRequested = false; // the next build is a test recording
    bool FirstTestRecording = true;      // cleared by the first test recording of a run
    bool ScalingOverride = false;        // background mode keeps logical pixels
    QString OutputFileName;              // the file the recording writes
    qint64 RunningSinceMs = -1;          // steadyNowMs() when the graph last started running
};

MainGraph& mainGraph();

// The monotonic clock, in milliseconds from an arbitrary point.
qint64 steadyNowMs();

// The graph's life.
HRESULT CreateMainGraph();
void TearDownMainGraph();
void ReleaseMainGraph();
void ResetMainGraph();

} // namespace recorder
