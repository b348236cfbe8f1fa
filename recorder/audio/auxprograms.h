#pragma once
// The outside audio programs the recorder starts and finds by title.

namespace recorder {

// Starts the silence program next to recordings with the automatic audio
// set-up, and waits (pumping events) up to 20 s for its window.
void startSilenceProgram();

} // namespace recorder
