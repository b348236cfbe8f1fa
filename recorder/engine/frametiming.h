#pragma once
// The sample grabber that lets the recorder time the frames of a running
// recording.

namespace recorder {

// Adds "SampleGrabber" to the main graph and keeps its grabber interface;
// 0 (with only a trace) when it cannot, and the caller goes on without it.
int InstallSampleGrabber();

} // namespace recorder
