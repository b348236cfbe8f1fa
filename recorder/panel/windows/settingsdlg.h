#pragma once
// "Pellora Video Capture Settings": output format, bit rates, frame rate,
// what is recorded, size and time limits, the recording name and the panel's
// switches, with a menu of further options. A format change refills the
// bit-rate lists and applies the format's defaults; Close checks everything
// in order (settingsvalidation.h) and saves; Cancel takes back what this
// dialog changed by itself, while what the dialogs opened from it saved
// stays. Controls carry their numbers as object names ("1054" is the
// format list). User-interface thread.

#include "recorder/core/settings.h"
#include "recorder/panel/formatchoice.h"
#include "recorder/panel/ownchanges.h"
#include "recorder/panel/settingsvalidation.h"
#include "recorder/panel/windows/settingsdlghooks.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace recorder {

class SettingsDlg : public QDialog {
    Q_OBJECT
public:
    // The result when the menu asked for the recommended settings.
    static constexpr int RecommendedSettings = 2;

    explicit SettingsDlg(SettingsDlgHooks hooks, QWidget* parent = nullptr);

    // A format chosen in the format list (as the user picks it), by its
    // text or by its entry.
    void formatChanged(const QString& format);
    void formatChosen(int index);
    // The Close button: the checks, then save and close.
    void closeDialog();
    void reject() override;

    // The dialog's menu commands, by what they do.
    void recommendedSettings();
    void backgroundMode();
    // Tools, "Setup Storage folder": the recording folder.
    void chooseRecordingFolder();

private:
    void buildMenu();
    void showSettings();
    void fillFormats();
    void selectFormat(int protocol, const QString& name);
    void changeFormatTo(const FormatEntry& entry);
    void fillBitrateLists(int protocol);
    void showFrameRate(float rate);
    void showAudioLabel();
    void showMonitorLabel();
    void showModeLabels();
    SettingsForm form() const;
    void showForm(const SettingsForm& f);
    SettingsCloseEnv closeEnv();
    void takeBackChanges();
    void runHook(const std::function<void(QWidget*)>& hook, const QString& what);
    // Another dialog opened from this one: what it saves stays on Cancel.
    void runOther(const std::function<void()>& step);
    template <class Dialog> void runOptionDialog();

    SettingsDlgHooks hooks_;
    OwnChanges changes_;    // what this dialog changed by itself, for Cancel
    bool keepFile_ = false; // the file was reset: Cancel must not write it again

    QComboBox* format_;                 // 1054
    QComboBox* videoBitrate_;           // 1034
    QComboBox* audioBitrate_;           // 1037
    QComboBox* frameRate_;              // 1035
    QCheckBox* recordAudio_;            // 1058
    QCheckBox* recordVideo_;            // 1060
    QCheckBox* fullScreen_;             // 1027
    QCheckBox* setTopWindow_;           // 1084
    QCheckBox* keepOnTop_;              // 1072
    QCheckBox* showCursor_;             // 1092
    QLineEdit* maxFileSize_;            // 1055
    QLineEdit* recordingTime_;          // 1056
    QLineEdit* recordingName_;          // 1086
    QLabel* videoSetUp_;                // 1168
    QLabel* audioSetUp_;                // 1169
    QLabel* windowsVersion_;            // 1152
    QLabel* version_;                   // 1100
    QLabel* monitor_;                   // 1225
    QLabel* detectionMode_;             // 1228
    QLabel* theme_;                     // 1229
    QPushButton* background_;           // 32956
    QPushButton* selectMonitor_;        // 1224
    QPushButton* audioSetup_;           // 1041
    QAction* universalAudio_ = nullptr; // 32863
};

} // namespace recorder
