#pragma once
// A recording's graph from its request to a running graph: the build
// prepares the capture rectangle, picks the plans for the output format and
// places the preview; then run, pause and stop, with the notices to the
// screen restorer. What a step could not do is in the engine's outcome.
// Main thread only.

#include <QtGlobal>

namespace recorder {

struct EngineState;

// 1 when the graph is ready to run; 0 with the failure or the question in
// the outcome. Once it runs, a failure of the graph stops it and reaches the
// engine's host.
int BuildRecordingGraph(EngineState& g);
// 1 when the graph runs (also after a pause); 0 with its failure.
int RunRecordingGraph(EngineState& g);
void PauseRecordingGraph(EngineState& g);
// Stops at once: the file ends with the picture captured at the moment of
// the call (or at an earlier time limit), and is complete on return.
void StopRecordingGraph(EngineState& g);
// The running recording ends `seconds` after its first moment, whenever it
// is stopped: a time limit that the file keeps to the frame.
void LimitRecordingGraph(EngineState& g, qint64 seconds);

} // namespace recorder
