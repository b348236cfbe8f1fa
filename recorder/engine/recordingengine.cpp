#include "recorder/engine/recordingengine.h"

#include "recorder/core/trace.h"

#include <QElapsedTimer>

namespace recorder {

RecordingEngine::~RecordingEngine() {
    DetachFrameMonitor(*this);
}

qint64 steadyNowMs() {
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

HRESULT CreateMainGraph(RecordingEngine& g) {
    g.m_pGB = std::make_shared<FilterGraph>();
    if (!g.m_pGB)
        return platform::media::E_NOINTERFACE;
    g.m_pGB->setName(QStringLiteral("m_pGB"));
    // Its waits keep the program's windows and messages going.
    g.m_pGB->setPumpEvents(true);
    g.m_pMC = g.m_pGB.get();
    g.pVW = &g.m_pGB->videoWindow();
    g.pBV = true;
    return platform::media::S_OK;
}

void TearDownMainGraph(RecordingEngine& g) {
    // A stopped graph has finished with its files: there is nothing to wait for.
    DetachFrameMonitor(g);
    g.Grabber.reset();
    FilterPtr* const order[] = {&g.AsfWriterFilter,
                                &g.SinkFilter,
                                &g.ScreenSourceFilter,
                                &g.PreviewConverterFilter,
                                &g.RecordingConverterFilter,
                                &g.TeeFilter,
                                &g.WavDestFilter,
                                &g.AudioSourceFilter,
                                &g.VideoEncoderFilter,
                                &g.AudioEncoderFilter,
                                &g.MultiplexerFilter,
                                &g.RendererFilter,
                                &g.ScalerFilter};
    for (FilterPtr* slot : order) {
        if (!*slot)
            continue;
        if (g.m_pGB)
            g.m_pGB->RemoveFilter(*slot);
        slot->reset();
    }
    g.pVW = nullptr;
    g.pBV = false;
}

void ReleaseMainGraph(RecordingEngine& g) {
    DetachFrameMonitor(g);
    // Whatever is left in the graph goes with it; Stop first so every file is complete.
    if (g.m_pGB && g.m_pGB->GetState() != platform::media::GraphState::Stopped)
        g.m_pGB->Stop();
    g.m_pMC = nullptr;
    g.pVW = nullptr;
    g.pBV = false;
    g.SampleGrabberFilter.reset();
    g.Grabber.reset();
    g.FileSink.reset();
    g.CodecDialogs.reset();
    g.SecondAudioSourceFilter.reset();
    g.SecondAudioEncoderFilter.reset();
    g.AcmWrapperFilter.reset();
    g.m_pGB.reset();
}

void ResetMainGraph(RecordingEngine& g) {
    TearDownMainGraph(g);
    ReleaseMainGraph(g);
    if (platform::media::FAILED(CreateMainGraph(g)))
        DebuggerTrace(QStringLiteral("FAILED CreateMainGraph"));
}

} // namespace recorder
