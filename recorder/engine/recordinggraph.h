#pragma once
// A recording's graph from settings to a running graph: the build
// dispatcher prepares the capture rectangle, picks the plans for the output
// format, shows the preview, and runs; then pause and stop, with the notices
// to the screen restorer. Main thread only.

namespace recorder {

// 1 when the graph runs; 0 otherwise (after its message, except where the
// format or the profile values say nothing).
int BuildAndRunRecordingGraph();
int RunRecordingGraph();
void PauseRecordingGraph();
void StopRecordingGraph();

} // namespace recorder
