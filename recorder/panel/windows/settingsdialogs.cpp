/*
 * Opens the settings-related dialogs and runs the background-mode switch. openSettingsDialog
 * alternates between the settings dialog and the recommended-settings dialog.
 * openRecommendedSettings marks, for the length of its dialog, whether it came from the welcome
 * dialog, which openedFromWelcome reports. currentScreen builds the screen setup from a hook, or
 * else from the monitors and the stored settings.
 */
#include "recorder/panel/windows/settingsdialogs.h"

#include "platform/core/messagebox.h"
#include "platform/desktop/screens.h"
#include "recorder/core/settingsstore.h"
#include "recorder/panel/windows/defaultsdlg.h"
#include "recorder/panel/windows/detectionmodedlg.h"
#include "recorder/panel/windows/settingsdlg.h"
#include "recorder/panel/windows/welcomedlg.h"

namespace recorder {
namespace {

// True only while openRecommendedSettings runs a dialog opened from the welcome dialog.
bool fromWelcome = false;

// A missing isRecording hook counts as not recording.
bool recording(const SettingsDlgHooks& hooks) {
    return hooks.isRecording && hooks.isRecording();
}

} // namespace

void notAvailable(const QString& what) {
    platform::messageBox(QStringLiteral("%1 is not available in this version yet.").arg(what));
}

// The hook wins when set. Otherwise each monitor's rectangle fills both halves of its pair, and
// the saved Screen setting and region corners complete the inputs.
ScreenSetup currentScreen(const SettingsDlgHooks& hooks) {
    if (hooks.screen)
        return hooks.screen();
    ScreenSetupInputs in;
    for (const QRect& r : platform::monitorRects())
        in.monitors.append({ScreenRect::fromQRect(r), ScreenRect::fromQRect(r)});
    const Settings& s = settings();
    in.screenSetting = s.Screen;
    in.savedRegion = {s.xTop, s.yTop, s.xBottom, s.yBottom};
    return screenSetup(in);
}

bool openedFromWelcome() {
    return fromWelcome;
}

int openSettingsDialog(QWidget* parent, const SettingsDlgHooks& hooks) {
    // Repeats while the user picks RecommendedSettings. An accepted defaults dialog reopens a
    // fresh settings dialog, checking recording again, while a rejected one returns Rejected. Any
    // other settings result is returned.
    for (;;) {
        if (recording(hooks)) {
            platform::messageBox(QStringLiteral("Cannot access this function at this time"));
            return QDialog::Rejected;
        }
        SettingsDlg dialog(hooks, parent);
        const int result = dialog.exec();
        if (result != SettingsDlg::RecommendedSettings)
            return result;
        DefaultsDlg defaults(hooks, parent);
        if (defaults.exec() != QDialog::Accepted)
            return QDialog::Rejected;
    }
}

int openRecommendedSettings(QWidget* parent, const SettingsDlgHooks& hooks, bool welcome) {
    // The flag is saved and restored rather than cleared, so a call made inside another call's
    // dialog leaves the outer value intact.
    const bool before = fromWelcome;
    fromWelcome = welcome;
    DefaultsDlg dialog(hooks, parent);
    const int result = dialog.exec();
    fromWelcome = before;
    // Only when not from the welcome dialog does acceptance go on to the settings dialog. Its
    // result is dropped, and the defaults dialog's result is returned.
    if (result == QDialog::Accepted && !welcome)
        openSettingsDialog(parent, hooks);
    return result;
}

int openWelcomeDialog(QWidget* parent, bool basicThemeStart, const SettingsDlgHooks& hooks) {
    WelcomeDlg dialog(basicThemeStart ? WelcomeDlg::Kind::BasicThemeStart
                                      : WelcomeDlg::Kind::PlainStart,
                      hooks, parent);
    return dialog.exec();
}

int openDetectionModeDialog(QWidget* parent) {
    DetectionModeDlg dialog(parent);
    return dialog.exec();
}

bool switchBackgroundMode(const std::function<void()>& closeProgram,
                          const std::function<void()>& beforeClosing) {
    // Answering No returns false with nothing changed or called.
    if (platform::messageBox(QStringLiteral("Pellora Video Capture will close after this "
                                            "change.\n\nContinue?"),
                             platform::MB_YESNO) != platform::IDYES)
        return false;
    SettingsStore& store = settingsStore();
    if (beforeClosing)
        beforeClosing();
    // HideWindow toggles, and any nonzero value becomes 0. beforeClosing has already run, and null
    // callbacks are skipped.
    store.record.HideWindow = store.record.HideWindow ? 0 : 1;
    store.saveSettings();
    if (closeProgram)
        closeProgram();
    return true;
}

} // namespace recorder
