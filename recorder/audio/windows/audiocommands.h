#pragma once
// The audio set-up as the settings dialog and the panel reach it: the
// settings dialog's "&Audio recording options" commands and the audio test
// dialog. The dialogs act on the windows around them through `host`.
// User-interface thread.

class QWidget;

namespace recorder::audio {

class AudioHost;

// The audio test dialog, modal; when the user asked for the universal audio
// driver from its Tools menu, the driver dialog follows it.
void openAudioTestDialog(QWidget* parent, AudioHost& host);

// "&Universal Audio Driver (UAD)" (32863): the checks, then the driver
// dialog, modal. True when the dialog ran (the settings dialog's menu, which
// carries a check mark while AudioGopher is set, is rebuilt).
bool runDriverCommand(QWidget* parent, AudioHost& host);
// "&Enable/Disable audio bar graph" (32866).
void runBarGraphCommand();
// "&Test speakers (Windows 7, Vista)" (32900).
void runTestSpeakersCommand();

} // namespace recorder::audio
