#pragma once
// The outside audio programs the recorder starts, shows, places and closes,
// found by their window titles: the universal audio driver ("USonvex"), the
// level meter ("Tuldra"), the silence program ("Silence"), the speaker test
// and the desktop's sound settings. A start waits for the program's window
// to show: the caller goes on in `done`, which runs at once when there is
// nothing to wait for. User-interface thread.

#include <functional>

class QObject;

namespace recorder {

// Starts the silence program next to recordings with the automatic audio
// set-up. Nothing waits for it: when its window has not come within 20 s
// (or the program cannot start) the user is told. The wait ends with
// `context`.
void startSilenceProgram(QObject* context);

// Makes sure the universal audio driver's window is there (starting the
// program and waiting up to 20 s), shows it and places it; then
// `done(true)`, or `done(false)` after the failure message. A `context`
// that goes ends the wait without an answer.
void openDriverProgram(QObject* context, std::function<void(bool opened)> done);
// The same, returning only once it is done (events are handled meanwhile),
// for the settings dialog's closing checks, which go on right after it: 1
// when the window exists at the end, 0 after the failure message.
int openDriverProgramAndWait();
// The driver window topmost or not after OnTop (only while the driver is on).
void applyDriverTopmost();
// force 1: the level program runs afterwards (up to 15 s of waiting for its
// window, no message). force 0: it is closed while the driver or the
// automatic set-up records, and otherwise made to run. Then `done`.
void updateLevelProgram(int force, QObject* context, std::function<void()> done);
// The desktop's sound settings (".\\sound"); its result is not checked.
void openSoundSettings();
// The speaker format test (".\\Spekto -test"); its result is not checked.
void startSpeakerTest();

// The panel's ticks from the third on: the driver window follows the panel
// (restored when the panel shows, minimised when it hides).
void followPanelWithDriverWindow(bool panelVisible);

// The panel's first tick: the level program after the audio mode, then the
// driver program when it is on and the automatic set-up is not; then `done`.
void startAudioProgramsAtStartup(QObject* context, std::function<void()> done);

} // namespace recorder
