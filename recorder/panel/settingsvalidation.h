#pragma once
// Closing the settings dialog: what its controls hold is checked in a fixed
// order and stored; the first check that fails shows its message and the
// dialog stays open. Also a recording folder the user chose. Plain logic over the controls' values;
// user-interface thread (it changes and saves the settings record).

#include "recorder/core/settings.h"
#include "recorder/region/screensetup.h"

#include <QString>

#include <functional>
#include <optional>

namespace recorder {

class SettingsStore;

// The controls' values as the dialog holds them. The checks may change them
// (re-checked boxes, a corrected size and time); the dialog shows them again.
struct SettingsForm {
    QString format;              // the format list's text
    std::optional<int> protocol; // `Protocol` of its selected entry; none: from the text
    QString videoBitrate;        // the bit-rate lists' texts (kbit/s)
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

// A folder the user chose for the recordings. It must exist, take new files
// and fit the setting (999 characters); then it becomes `RecordingFolder`,
// its still-picture folder is made and the settings are saved. Otherwise a
// message says why and nothing changes. True when taken.
bool takeRecordingFolder(SettingsStore& store, const QString& folder);

// The DVD bit rate is worked out (with its question) once per run of the
// program; tests start again with this.
void resetDvdBitrateQuestion();

} // namespace recorder
