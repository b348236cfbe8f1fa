#pragma once
// Starting a recording from the user's settings: the settings as the
// engine's request, the user's side of what the engine reports (its
// messages, its questions, the sound hints), and the values a build settled
// on written back into the settings. The recording control starts every
// recording this way; so do the capture process and the measurements.
// User-interface thread.

#include "recorder/engine/recordingengine.h"

#include <functional>

namespace recorder {

// What answering the engine needs from the parts above this one.
struct StartHelp {
    // The search for a source that records the speakers; true when one was
    // found and stored in the settings. Empty: no search, the start fails.
    std::function<bool()> searchAudioSource;
    // Shows the sound set-up hints without waiting. Empty: not shown.
    std::function<void(const QString& text)> showHints;
};

// The request of a recording into `outputFile` from the settings as they
// stand now.
RecordingRequest requestFromSettings(const QString& outputFile, const ScreenFacts& screen);

// Shows the outcome's messages in order, then the hints it asks for.
void showOutcome(const EngineOutcome& outcome, const StartHelp& help);

// Writes back what the build settled on (rectangle, frame rate, video
// set-up, codec, sound pin, the derived DVD and resize values); a sound
// source the build could not use is forgotten and the settings saved.
void keepBuildValues(const EngineOutcome& outcome);

// The whole start: reads the settings, saves them with the rectangle made
// ready, builds (asking the engine's questions and building again with the
// answers), shows what the build said, and runs. 1 when the recording runs;
// 0 after the messages otherwise (the engine is left to `reset`).
int startRecording(RecordingEngine& engine, RecordingRequest request, const StartHelp& help);

} // namespace recorder
