#pragma once
// The still-picture graph: the still source "ZovOve" writes one picture of
// the capture rectangle into the still folder while the graph runs for a
// second; during a recording its renderer's window shows beside the capture
// rectangle as "Pellora Video - Snapshot". Also the end of the recording
// preview window. Main thread only.

#include "platform/media/hresult.h"

namespace recorder {

struct EngineState;
struct StillRequest;

// The second graph and its interfaces; a status (negative on failure).
platform::media::HRESULT CreateSnapshotGraph(EngineState& g);
void ReleaseSnapshotGraph(EngineState& g);
// 1 when the graph ran and was stopped; 0 otherwise (with its failure, if any).
int TakeStillPicture(EngineState& g, const StillRequest& still);

// Where the snapshot window goes during a recording: 1 at the desktop's
// right, 2 at the left, 0 hidden.
int SnapshotPlacement(int desktopRight, int xTop, int xBottom);

// Closes the preview dialog of the recording that ends.
void ClosePreviewWindow(EngineState& g);

} // namespace recorder
