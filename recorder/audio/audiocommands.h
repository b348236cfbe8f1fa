#pragma once
// The audio set-up as the settings dialog and the panel reach it. The
// settings dialog's "&Audio recording options" commands, the audio test
// dialog, and the hooks that let the audio windows show hints.
// User-interface thread.

class QWidget;

namespace recorder::audio {

// The audio test dialog, modal; when the user asked for the universal audio
// driver from its Tools menu, the driver dialog follows it.
void openAudioTestDialog(QWidget* parent);

// "&Universal Audio Driver (UAD)" (32863): the checks, then the driver
// dialog, modal. True when the dialog ran (the caller rebuilds its menu,
// which carries a check mark while AudioGopher is set).
bool runDriverCommand(QWidget* parent);
// "&Enable/Disable audio bar graph" (32866).
void runBarGraphCommand();
// "&Test speakers (Windows 7, Vista)" (32900).
void runTestSpeakersCommand();

// Installs the hints window behind showHints() (once, at start-up).
void installAudioWindowHooks();

} // namespace recorder::audio
