#pragma once
// What the audio set-up asks of the windows that own it: the hints window,
// the panel, and the settings dialog while it is open. Installed by the
// program's window layer; each may be empty (then the step is traced and
// skipped). User-interface thread only.

#include <QString>

#include <functional>

namespace recorder::audio {

// The settings dialog's controls the audio set-up changes.
struct SettingsDialogLink {
    std::function<void(bool enabled)> enableFullScreen; // " Full Screen" (1027)
    std::function<void(bool checked)> checkFullScreen;
    std::function<void()> checkRecordAudio;                 // " Record audio" (1058)
    std::function<void(const QString& text)> setAudioLabel; // audio mode label (1169)
    std::function<void()> rebuildMenu;
};

struct AudioHooks {
    // Opens the hints window "Pellora Video - Hints" with `text`, not waiting.
    std::function<void(const QString& text)> showHints;
    // The panel's settings button gets its "SETTINGS" picture and the panel
    // is restored.
    std::function<void()> restorePanel;
    // The format's default video settings (the settings dialog's rule).
    std::function<void()> applyFormatDefaults;
    SettingsDialogLink settingsDialog;
};

AudioHooks& audioHooks();

// Each runs its hook, or traces that there is nobody to do it.
void showHints(const QString& text);
void restorePanel();

} // namespace recorder::audio
