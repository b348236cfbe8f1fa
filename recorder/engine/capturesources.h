#pragma once
// The capture sources of a recording and what the engine tells the MPEG
// filters: the two screen sources and their set-up, the audio source (named,
// loopback or wave-in) with the question around a missing one, the
// parameter sets, and the audio test graph. Each returns 1 done, 0 failed
// (the failure, where it has one, is in the engine's outcome). Main thread
// only.

#include "platform/media/filter.h"
#include "recorder/engine/encoderparameters.h"
#include "recorder/engine/enginestate.h"

namespace recorder {

int CreateBackgroundScreenSource(EngineState& g);
// What the user reads when a screen source cannot be made: the capture
// back-end's reason when it gives one (the desktop refused to share the
// screen), `ours` otherwise.
QString ScreenSourceFailureText(const QString& ours);
int ConfigureBackgroundScreenSource(EngineState& g);
int ConfigureScreenDevice(EngineState& g);

int AddAudioSource(EngineState& g);
int CreateLoopbackAudioSource(EngineState& g);
int ConfigureLoopbackAudioSource(EngineState& g);
// No source of that name: with no name at all the search is asked for,
// otherwise the build fails.
int PromptForAudioSource(EngineState& g);
// The sound cannot be joined: the failure's text, and the named source is
// to be forgotten; returns 0.
int ReportAudioConnectFailure(EngineState& g);

int ConfigureMpegSink(EngineState& g);
int ConfigureMpegMux(EngineState& g);
int ConfigureScaler(EngineState& g);
int ConfigureMpeg2VideoEncoder(EngineState& g);
int ConfigureMpegAudioEncoder(EngineState& g);

// Writes a parameter list to a filter's parameter set and commits it.
int applyParameters(const platform::media::FilterPtr& filter, const ParameterList& list);

int BuildAudioTestGraph(EngineState& g);

// The audio input category's entry `name` added to the main graph; empty
// when there is none.
platform::media::FilterPtr addAudioInput(EngineState& g, const QString& name);

// 29.97 and 23.97 frames/s become 30 and 24.
void roundVideoFrameRate(Settings& s);

inline constexpr char kAudioHintsText[] =
    "\r\nWINDOWS 7 / VISTA - AUDIO SETUP\r\n\r\nRight click the speaker icon on the task bar then "
    "click Playback Devices.\r\n In the Sound window click Playback then Speakers.\r\nClick "
    "Configure, make sure the Audio is set to Stereo.\r\nClick Properties then click Advanced and "
    "set the audio format to 16 or 24 bit, 44100 or 48000 Hz (samples).\r\n\r\nClose and restart "
    "Pellora Video Capture.";

} // namespace recorder
