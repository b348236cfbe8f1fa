#pragma once
// The still-picture graph: the still source "ZovOve" writes one picture of
// the capture rectangle into the still folder while the graph runs for a
// second; during a recording its renderer's window shows beside the capture
// rectangle as "Pellora Video - Snapshot". Also the end of the recording
// preview window. Main thread only.

#include "platform/media/hresult.h"

namespace recorder {

struct RecordingEngine;

// The second graph and its interfaces; a status (negative on failure).
platform::media::HRESULT CreateSnapshotGraph(RecordingEngine& g);
void ReleaseSnapshotGraph(RecordingEngine& g);
// 1 when the graph ran and was stopped; 0 otherwise (after its message, if any).
int TakeStillPicture(RecordingEngine& g);

// Where the snapshot window goes during a recording: 1 at the desktop's
// right, 2 at the left, 0 hidden.
int SnapshotPlacement(int desktopRight, int xTop, int xBottom);

// Closes the preview dialog of the recording that ends.
void ClosePreviewWindow(RecordingEngine& g);

} // namespace recorder
