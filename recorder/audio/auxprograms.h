#pragma once
// The outside audio programs the recorder starts, shows, places and closes,
// found by their window titles: the universal audio driver ("USonvex"), the
// level meter ("Tuldra"), the silence program ("Silence"), the speaker test
// and the desktop's sound settings. Starts wait in one-second steps while
// events go on being handled. User-interface thread.

namespace recorder {

// Starts the silence program next to recordings with the automatic audio
// set-up, and waits (pumping events) up to 20 s for its window.
void startSilenceProgram();

// Makes sure the universal audio driver's window is there (starting the
// program and waiting up to 20 s), shows it and places it; 1 when the window
// exists at the end, 0 after the failure message.
int openDriverProgram();
// The driver window topmost or not after OnTop (only while the driver is on).
void applyDriverTopmost();
// force 1: the level program runs afterwards (up to 15 s of waiting, no
// message). force 0: it is closed while the driver or the automatic set-up
// records, and otherwise made to run.
void updateLevelProgram(int force);
// The desktop's sound settings (".\\sound"); its result is not checked.
void openSoundSettings();
// The speaker format test (".\\Spekto -test"); its result is not checked.
void startSpeakerTest();

// The panel's ticks from the third on: the driver window follows the panel
// (restored when the panel shows, minimised when it hides).
void followPanelWithDriverWindow(bool panelVisible);

// The panel's first tick: the level program after the audio mode, then the
// driver program when it is on and the automatic set-up is not.
void startAudioProgramsAtStartup();

} // namespace recorder
