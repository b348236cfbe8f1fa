/*
 * Holds one process-wide MainGraph and runs its life: creation, removal of the filters, release,
 * and a reset that chains all three. The control and window fields point into the graph object, so
 * they are cleared whenever the graph goes. Teardown removes a fixed list of slots from the graph,
 * and release drops the remaining slots and the graph itself.
 */
#include "recorder/engine/maingraph.h"

#include "platform/desktop/pumpwait.h"
#include "recorder/core/trace.h"

#include <QElapsedTimer>

namespace recorder {

MainGraph& mainGraph() {
    // A function-local static, built on the first call and shared by every caller.
    static MainGraph graph;
    return graph;
}

qint64 steadyNowMs() {
    // A freshly started timer's reference point is the current monotonic time. It is read here as
    // milliseconds, so only differences between calls mean anything.
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

HRESULT CreateMainGraph() {
    MainGraph& g = mainGraph();
    g.m_pGB = std::make_shared<FilterGraph>();
    if (!g.m_pGB)
        return platform::media::E_NOINTERFACE;
    // Both pointers point into the graph object and are valid only while m_pGB holds it.
    g.m_pMC = g.m_pGB.get();
    g.pVW = &g.m_pGB->videoWindow();
    g.pBV = true;
    return platform::media::S_OK;
}

void TearDownMainGraph() {
    MainGraph& g = mainGraph();
    // Waits through pumpWait for 1000 ms before any filter is removed.
    platform::pumpWait(1000);
    g.Grabber.reset();
    // Filters are removed in this order. Slots not listed here, such as the sample grabber filter,
    // the second audio filters and the ACM wrapper, are left for ReleaseMainGraph.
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

void ReleaseMainGraph() {
    MainGraph& g = mainGraph();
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

void ResetMainGraph() {
    // Filters must be removed while the graph still exists. Release then stops and drops it, and a
    // new empty graph replaces it.
    TearDownMainGraph();
    ReleaseMainGraph();
    if (platform::media::FAILED(CreateMainGraph()))
        DebuggerTrace(QStringLiteral("FAILED CreateMainGraph"));
}

} // namespace recorder
