#pragma once
// The capture sources of a recording and what the engine tells the MPEG
// filters: the two screen sources and their set-up, the audio source (named,
// loopback or wave-in) with the questions around a missing one, the
// parameter sets, the audio hints, and the audio test graph. Each returns 1
// done, 0 failed (after its message, where it has one). Main thread only.

#include "platform/media/filter.h"
#include "recorder/engine/encoderparameters.h"
#include "recorder/engine/recordingengine.h"

namespace recorder {

int CreateBackgroundScreenSource(RecordingEngine& g);
int ConfigureBackgroundScreenSource(RecordingEngine& g);
int ConfigureScreenDevice(RecordingEngine& g);

int AddAudioSource(RecordingEngine& g);
int CreateLoopbackAudioSource(RecordingEngine& g);
int ConfigureLoopbackAudioSource(RecordingEngine& g);
int PromptForAudioSource(RecordingEngine& g);
void ReportAudioConnectFailure();

int ConfigureMpegSink(RecordingEngine& g);
int ConfigureMpegMux(RecordingEngine& g);
int ConfigureScaler(RecordingEngine& g);
int ConfigureMpeg2VideoEncoder(RecordingEngine& g);
int ConfigureMpegAudioEncoder(RecordingEngine& g);

// Writes a parameter list to a filter's parameter set and commits it.
int applyParameters(const platform::media::FilterPtr& filter, const ParameterList& list);

void ShowAudioHints(RecordingEngine& g);
int BuildAudioTestGraph(RecordingEngine& g);

// The audio input category's entry `name` added to the main graph; empty
// when there is none.
platform::media::FilterPtr addAudioInput(RecordingEngine& g, const QString& name);

// 29.97 and 23.97 frames/s become 30 and 24 (the setting itself changes).
void roundVideoFrameRate();

inline constexpr char kAudioHintsText[] =
    "\r\nWINDOWS 7 / VISTA - AUDIO SETUP\r\n\r\nRight click the speaker icon on the task bar then "
    "click Playback Devices.\r\n In the Sound window click Playback then Speakers.\r\nClick "
    "Configure, make sure the Audio is set to Stereo.\r\nClick Properties then click Advanced and "
    "set the audio format to 16 or 24 bit, 44100 or 48000 Hz (samples).\r\n\r\nClose and restart "
    "Pellora Video Capture.";

} // namespace recorder
