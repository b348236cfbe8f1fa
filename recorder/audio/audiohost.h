#pragma once
// What the audio set-up asks of the windows that own it: the hints window,
// the panel, the format defaults and the settings dialog while it is open.
// The window layer implements these and hands them to the audio dialogs and
// checks when it makes or runs them. User-interface thread only.

#include <QString>

namespace recorder::audio {

// The hints window "Pellora Video - Hints".
class HintsWindow {
public:
    virtual ~HintsWindow() = default;
    // Opens the window with `text`, not waiting for it.
    virtual void showHints(const QString& text) = 0;
};

// The settings dialog's controls the audio set-up changes.
class SettingsDialogLink {
public:
    virtual ~SettingsDialogLink() = default;
    virtual void enableFullScreen(bool enabled) = 0; // " Full Screen" (1027)
    virtual void checkFullScreen(bool checked) = 0;
    virtual void checkRecordAudio() = 0;                 // " Record audio" (1058)
    virtual void setAudioLabel(const QString& text) = 0; // audio mode label (1169)
    virtual void rebuildMenu() = 0;
};

class AudioHost : public HintsWindow {
public:
    // The panel's settings button gets its "SETTINGS" picture and the panel
    // is restored.
    virtual void restorePanel() = 0;
    // The format's default video settings (the settings dialog's rule).
    virtual void applyFormatDefaults() = 0;
    // The settings dialog while it is open and linked; nullptr otherwise.
    virtual SettingsDialogLink* settingsDialog() = 0;
};

} // namespace recorder::audio
