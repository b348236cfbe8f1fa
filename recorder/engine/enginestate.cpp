/*
 * Holds what a build reports and the life of the main graph. Messages, the error and the question
 * are gathered into the outcome. The main graph is created, emptied slot by slot, released and
 * reset. CreateMainGraph points m_pMC and pVW into the graph it makes, so the teardown clears pVW
 * and the release nulls m_pMC before the graph itself goes.
 */
#include "recorder/engine/enginestate.h"

#include "recorder/core/trace.h"

#include <QElapsedTimer>

namespace recorder {

void say(EngineState& g, const QString& text, const QString& caption) {
    g.outcome.messages.push_back({text, caption});
}

// Messages accumulate, while a later failure replaces the earlier error. Returning 0 lets a plan
// simply write return fail(...).
int fail(EngineState& g, EngineStep step, const QString& text, const QString& filter,
         const QString& cause) {
    say(g, text);
    g.outcome.error = {step, filter, cause};
    return 0;
}

int ask(EngineState& g, EngineQuestion question) {
    g.outcome.question = question;
    return 0;
}

// The body runs before any member is destroyed, so the frame monitor is detached while the graph
// and the callback still exist.
EngineState::~EngineState() {
    DetachFrameMonitor(*this);
}

// Gives the reference time of a started QElapsedTimer in ms, comparable only with other values
// from this function, such as RunningSinceMs.
qint64 steadyNowMs() {
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

HRESULT CreateMainGraph(EngineState& g) {
    g.m_pGB = std::make_shared<FilterGraph>();
    if (!g.m_pGB)
        return platform::media::E_NOINTERFACE;
    g.m_pGB->setName(QStringLiteral("m_pGB"));
    g.m_pMC = g.m_pGB.get();
    g.pVW = &g.m_pGB->videoWindow();
    g.pBV = true;
    return platform::media::S_OK;
}

namespace {

// Every filter slot, in the order the teardown takes them out of the graph.
FilterPtr EngineState::*const kTeardownOrder[] = {
    &EngineState::AsfWriterFilter,
    &EngineState::SinkFilter,
    &EngineState::ScreenSourceFilter,
    &EngineState::PreviewConverterFilter,
    &EngineState::RecordingConverterFilter,
    &EngineState::TeeFilter,
    &EngineState::WavDestFilter,
    &EngineState::AudioSourceFilter,
    &EngineState::VideoEncoderFilter,
    &EngineState::AudioEncoderFilter,
    &EngineState::MultiplexerFilter,
    &EngineState::RendererFilter,
    &EngineState::ScalerFilter,
    &EngineState::SampleGrabberFilter,
    &EngineState::SecondAudioSourceFilter,
    &EngineState::SecondAudioEncoderFilter,
    &EngineState::AcmWrapperFilter,
};

} // namespace

void TearDownMainGraph(EngineState& g) {
    // A stopped graph has finished with its files: there is nothing to wait for.
    DetachFrameMonitor(g);
    // Interface slots are dropped before the filters they were queried from. Empty filter slots
    // are skipped, and a filter is dropped even when there is no graph to remove it from.
    g.Grabber.reset();
    g.FileSink.reset();
    g.CodecDialogs.reset();
    for (FilterPtr EngineState::*slot : kTeardownOrder) {
        FilterPtr& filter = g.*slot;
        if (!filter)
            continue;
        if (g.m_pGB)
            g.m_pGB->RemoveFilter(filter);
        filter.reset();
    }
    // The graph object itself stays, with m_pMC, so it can be used again.
    g.pVW = nullptr;
    g.pBV = false;
}

void ReleaseMainGraph(EngineState& g) {
    DetachFrameMonitor(g);
    // Whatever is left in the graph goes with it; Stop first so every file is complete.
    if (g.m_pGB && g.m_pGB->GetState() != platform::media::GraphState::Stopped)
        g.m_pGB->Stop();
    TearDownMainGraph(g);
    g.m_pMC = nullptr;
    g.m_pGB.reset();
}

void ResetMainGraph(EngineState& g) {
    TearDownMainGraph(g);
    // The second teardown inside ReleaseMainGraph finds every slot empty. A failed creation is
    // only traced.
    ReleaseMainGraph(g);
    if (platform::media::FAILED(CreateMainGraph(g)))
        DebuggerTrace(QStringLiteral("FAILED CreateMainGraph"));
}

} // namespace recorder
