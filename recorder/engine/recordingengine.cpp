/*
 * Forwards each engine call to the free functions over one owned EngineState. Every call clears
 * the shared outcome first, runs the step, then moves the outcome out and clears it again, so no
 * failure carries over into the next call. Settings that the build adjusts are copied back into
 * each outcome. The still picture graph is rebuilt empty after every picture.
 */
#include "recorder/engine/recordingengine.h"

#include "platform/capture/capturebackend.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/recordinggraph.h"
#include "recorder/engine/snapshotgraph.h"

#include <QDateTime>

namespace recorder {

// A single function-local host, built on first use.
EngineHost& windowlessEngineHost() {
    static EngineHost host;
    return host;
}

RecordingEngine::RecordingEngine(EngineHost& host) : d(std::make_unique<EngineState>(host)) {}

RecordingEngine::~RecordingEngine() = default;

bool RecordingEngine::createGraphs() {
    return !platform::media::FAILED(CreateMainGraph(*d)) &&
           !platform::media::FAILED(CreateSnapshotGraph(*d));
}

void RecordingEngine::prepareScreen(bool pointer,
                                    std::function<void(std::shared_ptr<void> hold)> ready) {
    platform::capture::captureBackend().prepare(pointer, std::move(ready));
}

EngineOutcome RecordingEngine::build(const RecordingRequest& request) {
    EngineState& g = *d;
    g.request = request;
    g.values = request.values;
    g.outcome = EngineOutcome{};
    // Success means exactly 1 from the build; any other value leaves ok false.
    const int built = BuildRecordingGraph(g);
    EngineOutcome outcome = std::move(g.outcome);
    outcome.ok = built == 1;
    outcome.values = g.values;
    g.outcome = EngineOutcome{};
    return outcome;
}

EngineOutcome RecordingEngine::run() {
    EngineState& g = *d;
    g.outcome = EngineOutcome{};
    // Measured before running, so that a resume from pause is told apart from a fresh start.
    const bool wasStopped = !g.m_pMC || g.m_pMC->GetState() == platform::media::GraphState::Stopped;
    EngineOutcome outcome;
    if (RunRecordingGraph(g)) {
        outcome.ok = true;
        if (wasStopped) {
            // From the moment the graph ran, not after what starts with it.
            g.StartTime = QDateTime::currentMSecsSinceEpoch() - (steadyNowMs() - g.RunningSinceMs);
            if (g.Grabber)
                AttachFrameMonitor(g);
        }
    } else {
        // On failure, the outcome is the failure the run wrote into the state.
        outcome = std::move(g.outcome);
    }
    outcome.values = g.values;
    g.outcome = EngineOutcome{};
    return outcome;
}

void RecordingEngine::pause() {
    PauseRecordingGraph(*d);
}

void RecordingEngine::stop() {
    StopRecordingGraph(*d);
}

void RecordingEngine::limit(qint64 seconds) {
    LimitRecordingGraph(*d, seconds);
}

void RecordingEngine::closePreview() {
    ClosePreviewWindow(*d);
}

void RecordingEngine::reset() {
    ResetMainGraph(*d);
}

EngineOutcome RecordingEngine::takeStillPicture(const StillRequest& still) {
    EngineState& g = *d;
    g.outcome = EngineOutcome{};
    const int taken = TakeStillPicture(g, still);
    EngineOutcome outcome = std::move(g.outcome);
    outcome.ok = taken == 1;
    g.outcome = EngineOutcome{};
    // Every picture starts from an empty graph: a still source left in it
    // would run again with the next one and write over its own picture.
    ReleaseSnapshotGraph(g);
    CreateSnapshotGraph(g);
    return outcome;
}

EngineOutcome RecordingEngine::buildAudioTest(const QString& audioSource) {
    EngineState& g = *d;
    // Any earlier graph goes first. Settings return to defaults except the audio source being
    // tested.
    ReleaseMainGraph(g);
    g.outcome = EngineOutcome{};
    g.values = Settings{};
    g.values.AudioSource = audioSource;
    int built = 0;
    if (platform::media::FAILED(CreateMainGraph(g)))
        fail(g, EngineStep::Graph, QStringLiteral("Cannot query FilterGraph"));
    else
        built = BuildAudioTestGraph(g);
    EngineOutcome outcome = std::move(g.outcome);
    outcome.ok = built == 1;
    outcome.values = g.values;
    g.outcome = EngineOutcome{};
    return outcome;
}

bool RecordingEngine::runAudioTest() {
    // False when no graph has been built, without attempting a run.
    return d->m_pMC && !platform::media::FAILED(d->m_pMC->Run());
}

void RecordingEngine::stopAudioTest() {
    if (d->m_pMC)
        d->m_pMC->Stop();
}

void RecordingEngine::releaseGraph() {
    ReleaseMainGraph(*d);
}

bool RecordingEngine::hasGraph() const {
    return d->m_pGB != nullptr;
}

bool RecordingEngine::built() const {
    // True once CreateMainGraph has set the control pointer, even before anything is added.
    return d->m_pMC != nullptr;
}

const FrameTimingStats& RecordingEngine::timing() const {
    return d->Timing;
}

qint64 RecordingEngine::runningSinceMs() const {
    return d->RunningSinceMs;
}

qint64 RecordingEngine::startTime() const {
    return d->StartTime;
}

std::uintptr_t RecordingEngine::previewDialog() const {
    return d->PreviewDialog;
}

QString RecordingEngine::lastError() const {
    // Empty when there is no graph to ask.
    return d->m_pMC ? d->m_pMC->lastError() : QString();
}

QString RecordingEngine::failureText() const {
    return d->FailureText;
}

bool RecordingEngine::stopped() const {
    // A missing graph counts as stopped.
    return !d->m_pMC || d->m_pMC->GetState() == platform::media::GraphState::Stopped;
}

bool RecordingEngine::timesFrames() const {
    return d->Grabber != nullptr;
}

bool RecordingEngine::measuringFrames() const {
    return d->GrabCallback != nullptr;
}

const void* RecordingEngine::stillGraph() const {
    return d->m_pGB1.get();
}

GstElement* RecordingEngine::pipeline() const {
    // Null when no main graph exists.
    return d->m_pGB ? d->m_pGB->pipeline() : nullptr;
}

} // namespace recorder
