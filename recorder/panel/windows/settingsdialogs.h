#pragma once
// The ways into the settings dialogs, as the panel, the welcome dialogs and
// the settings dialog's own menu open them. User-interface thread.

#include "recorder/panel/windows/settingsdlghooks.h"

#include <functional>

class QWidget;

namespace recorder {

// The panel's settings button: the settings dialog (refused with "Cannot
// access this function at this time" while recording), and the recommended
// settings when its menu asks for them. Returns the settings dialog's last
// result (QDialog::Accepted when it closed with its checks passed).
int openSettingsDialog(QWidget* parent, const SettingsDlgHooks& hooks);

// The recommended-settings dialog; after OK the settings dialog opens again,
// unless it was opened from a welcome dialog. Returns its result.
int openRecommendedSettings(QWidget* parent, const SettingsDlgHooks& hooks,
                            bool fromWelcome = false);

// True while the recommended settings were opened from a welcome dialog.
bool openedFromWelcome();

// The dialogs the panel shows at start: a welcome dialog (the one that goes
// with switching to the basic theme, or the other one) and the video
// detection mode. Each returns its result.
int openWelcomeDialog(QWidget* parent, bool basicThemeStart, const SettingsDlgHooks& hooks);
int openDetectionModeDialog(QWidget* parent);

// Background mode on or off, after the user's yes: the settings are saved
// and `closeProgram` ends the program (it starts in the other mode next
// time). `beforeClosing` runs first (a dialog ends itself). False when refused.
bool switchBackgroundMode(const std::function<void()>& closeProgram,
                          const std::function<void()>& beforeClosing = {});

} // namespace recorder
