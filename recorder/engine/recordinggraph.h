#pragma once
// A recording's graph from settings to a running graph: the build
// dispatcher prepares the capture rectangle, picks the plans for the output
// format, shows the preview, and runs; then pause and stop, with the notices
// to the screen restorer. Main thread only.

#include <QtGlobal>

namespace recorder {

struct RecordingEngine;

// 1 when the graph runs; 0 otherwise (after its message, except where the
// format or the profile values say nothing). While it runs, a failure of the
// graph stops it and reaches the engine's `recordingFailed` hook.
int BuildAndRunRecordingGraph(RecordingEngine& g);
int RunRecordingGraph(RecordingEngine& g);
void PauseRecordingGraph(RecordingEngine& g);
// Stops at once: the file ends with the picture captured at the moment of
// the call (or at an earlier time limit), and is complete on return.
void StopRecordingGraph(RecordingEngine& g);
// The running recording ends `seconds` after its first moment, whenever it
// is stopped: a time limit that the file keeps to the frame.
void LimitRecordingGraph(RecordingEngine& g, qint64 seconds);

} // namespace recorder
