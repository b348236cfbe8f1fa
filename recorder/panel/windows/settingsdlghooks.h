#pragma once
// What the settings dialogs need from the rest of the recorder: the panel's
// reactions and the dialogs other parts own. A hook left unset makes its
// button or command say that it is not available. User-interface thread.

#include "recorder/region/screensetup.h"

#include <QString>

#include <functional>

class QWidget;

namespace recorder {

struct SettingsDlgHooks {
    // The panel.
    std::function<bool()> isRecording;          // unset: never recording
    std::function<void(const QString&)> status; // its status line
    std::function<void(bool)> setOnTop;         // panel and manual markers topmost or not
    std::function<void(bool)> setTopWindow;     // panel kept beside the capture area
    std::function<void()> restorePanel;         // shown again after the dialog
    std::function<void()> closeProgram;         // unset: the program goes on
    std::function<ScreenSetup()> screen;        // unset: read from the desktop
    std::function<void()> startUniversalAudio;  // level meter closed, driver started

    // Dialogs and commands of other parts.
    std::function<void(QWidget*)> audioSetup;           // the audio set-up and test dialog
    std::function<void(QWidget*)> universalAudioDriver; // the universal audio driver dialog
    std::function<void(QWidget*)> audioBarGraph;        // level meter on or off
    std::function<void(QWidget*)> testSpeakers;         // the speaker format test
    std::function<void(QWidget*)> soundSettings;        // the desktop's sound settings
    std::function<void(QWidget*)> recordingsList;       // the list of recordings
    // The installed codecs dialog; true when a codec was chosen as the format.
    std::function<bool(QWidget*)> installedCodecs;
};

// Says that `what` cannot be opened yet (for a hook left unset).
void notAvailable(const QString& what);

// The screen set-up from the hook, or from the desktop's monitors.
ScreenSetup currentScreen(const SettingsDlgHooks& hooks);

} // namespace recorder
