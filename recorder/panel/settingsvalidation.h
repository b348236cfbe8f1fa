#pragma once
// Closing the settings dialog: what its controls hold is checked in a fixed
// order and stored; the first check that fails shows its message and the
// dialog stays open. Plain logic over the controls' values; user-interface
// thread (it changes and saves the settings record).

#include "recorder/region/screensetup.h"

#include <QString>

#include <functional>

namespace recorder {

class SettingsStore;

// The controls' values as the dialog holds them. The checks may change them
// (re-checked boxes, a corrected size and time); the dialog shows them again.
struct SettingsForm {
    QString format;       // the format list's text
    QString videoBitrate; // the bit-rate lists' texts (kbit/s)
    QString audioBitrate;
    QString frameRate;
    bool recordAudio = true;
    bool recordVideo = true;
    bool fullScreen = false;
    bool setTopWindow = false;
    bool keepOnTop = false;
    bool showCursor = false;
    QString maxFileSize;   // MB
    QString recordingTime; // "hh:mm:ss"
    QString recordingName;
};

// What closing does outside the settings record.
struct SettingsCloseEnv {
    ScreenSetup screen;
    bool automaticAudio = false; // the automatic audio set-up records the sound
    // The audio set-up dialog (the dialog's "Audio Setup" button).
    std::function<void()> openAudioSetup;
    // The panel (and, in manual mode, the two markers) above other windows or not.
    std::function<void(bool)> setOnTop;
    // The panel kept visible beside the capture area, or drawn normally.
    std::function<void(bool)> setTopWindow;
    std::function<void()> restorePanel;
    std::function<void(const QString&)> status;
    // The universal audio driver takes over: the level meter closes and the
    // driver's program starts when it is not running (`Spekto` is cleared here).
    std::function<void()> startUniversalAudio;
};

enum class CloseResult { Stay, Closed };

// Runs the checks in order, stores the values, saves and returns Closed; or
// shows the failing check's message and returns Stay.
CloseResult closeSettings(SettingsStore& store, SettingsForm& form, const SettingsCloseEnv& env);

// The DVD bit rate is worked out (with its question) once per run of the
// program; tests start again with this.
void resetDvdBitrateQuestion();

} // namespace recorder
