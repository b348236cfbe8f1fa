/*
 * Switches the AudioGopher setting on and off and edits its delay. A click never changes the check
 * box by itself: the click handler undoes Qt's toggle, and onEnableClicked reads the state from
 * before the click to choose switchOn or switchOff. switchOn checks the box only after its guards
 * and a yes/no question. Nothing is saved until onClose, which waits for openDriverProgram or
 * updateLevelProgram and then lets finishClose parse the delay, save, accept the dialog and only
 * then run the caller's `then`.
 */
#include "recorder/audio/windows/uaddlg.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "recorder/audio/audiohost.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace recorder::audio {

QString UADDlg::hintsText() {
    return QStringLiteral(
        "\r\nUniversal Audio Driver can be used if your sound card does not allow recording "
        "(mostly XP computers purchased in 2007 and thereafter).\r\n\r\nBefore enabling this "
        "option close the browser or any media players. Open Pellora Video Capture first, then "
        "open your browser or media player.\r\nUniversal Audio Driver has limited use and may "
        "require some manual tweeking. It can detect audio from Flash videos but it may not work "
        "with all Windows Media Player videos including Silverlight. Firefox is the recommended "
        "browser when using UAD.\r\n\r\nThe audio and video cannot always be synchronized if the "
        "video is interrupted by commercials, buffering or other events that may cause the audio "
        "stream to stop. If these situations can be detected Pellora Video Capture will Pause "
        "recording. You should manually restart the recorder. To eliminate some of the audio "
        "interruptions disable the Windows sounds. Click \"Disable Windows Sounds\" and select "
        "\"No Sounds\" in the Sounds scheme.\r\n\r\nIn some cases, a user specified delay should "
        "be inserted in the audio stream before recording begins. Usually the delay should be "
        "set between 500 and 5000 milliseconds. For example, 800 milliseconds delay is required "
        "when recording Windows Media Player windows.\r\n\r\n");
}

UADDlg::UADDlg(AudioHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("Pellora Video - Universal Audio Driver"));
    // Tool window with a title bar only: without a close button it ends through Close, through Esc
    // (reject), or through a No in switchOn.
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* group = new QGroupBox(QStringLiteral("Universal Audio Driver (UAD)"), this);
    enable_ = new QCheckBox(QStringLiteral(" Enable UAD"), group);
    enable_->setObjectName(QStringLiteral("1146"));
    delay_ = new QLineEdit(group);
    delay_->setObjectName(QStringLiteral("1109"));
    auto* sounds = new QPushButton(QStringLiteral("Disable Windows Sounds"), group);
    sounds->setObjectName(QStringLiteral("1121"));
    auto* hints = new QPushButton(QStringLiteral("Hints"), group);
    hints->setObjectName(QStringLiteral("1076"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("1"));
    // Enter runs onClose through this button.
    close->setDefault(true);

    auto* grid = new QGridLayout(group);
    grid->addWidget(enable_, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Delay audio by"), group), 1, 0);
    grid->addWidget(delay_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("milliseconds"), group), 1, 2);
    grid->addWidget(sounds, 2, 0, 1, 2);
    grid->addWidget(hints, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(close, 0, Qt::AlignRight);

    // The box changes only through its handler.
    connect(enable_, &QCheckBox::clicked, this, [this](bool nowChecked) {
        // clicked(bool) arrives after Qt has already toggled the box, so it is set back first.
        // Example: unchecked box, click gives nowChecked true, the box is unchecked again, and
        // onEnableClicked calls switchOn.
        enable_->setChecked(!nowChecked);
        onEnableClicked();
    });
    connect(sounds, &QPushButton::clicked, this, [] { openSoundSettings(); });
    connect(hints, &QPushButton::clicked, this, [this] { host_.showHints(hintsText()); });
    connect(close, &QPushButton::clicked, this, [this] { onClose(); });

    const Settings& s = settings();
    // With Spekto non-zero nothing is loaded: the box stays unchecked and the delay box stays
    // empty and enabled.
    if (s.Spekto == 0) {
        enable_->setChecked(s.AudioGopher != 0);
        delay_->setEnabled(s.AudioGopher != 0);
        if (s.AudioGopher)
            delay_->setText(QString::number(uint(s.Delay)));
    }
}

// The box still shows the state from before the click: checked leads to switchOff, unchecked to
// switchOn.
void UADDlg::onEnableClicked() {
    if (enable_->isChecked())
        switchOff();
    else
        switchOn();
}

// The setting goes off at once, then the dialog closes through onClose's unchecked path, and the
// reminder box appears only after the dialog has been accepted.
void UADDlg::switchOff() {
    enable_->setChecked(false);
    settings().AudioGopher = 0;
    if (SettingsDialogLink* dialog = host_.settingsDialog())
        dialog->enableFullScreen(true);
    const QString driver = QStringLiteral("USonvex");
    // The close is posted only when a window with that title exists.
    if (platform::findWindow(driver))
        platform::postMessage(driver, platform::WM_CLOSE, 0, 0);
    onClose([] {
        platform::messageBox(
            QStringLiteral("Please verify your audio settings (Audio Setup/Test)."));
    });
}

// In video-only or hide mode the box stays unchecked and the dialog stays open. A No to the
// question rejects the whole dialog, so nothing is saved.
void UADDlg::switchOn() {
    Settings& s = settings();
    if (s.VideoOnly) {
        platform::messageBox(QStringLiteral(
            "Universal Audio Driver cannot be enabled when audio recording is disabled"));
        return;
    }
    if (s.Hide) {
        platform::messageBox(QStringLiteral("Universal Audio Driver cannot be enabled in hide "
                                            "mode. Please disable the hide mode and try again."));
        return;
    }
    const QString question =
        facts().IsVistaOrLater
            ? QStringLiteral("Universal Audio Driver should be used only if no other audio "
                             "recording options are available. It is also necessary to disable "
                             "Windows Sounds during recording. Click Hints for more "
                             "details.\n\nContinue?")
            : QStringLiteral("Universal Audio Driver should be used only if no other audio "
                             "recording options are available. Click Hints for more "
                             "details\n\nContinue?");
    if (platform::messageBox(question, platform::MB_YESNO) != platform::IDYES) {
        reject();
        return;
    }
    enable_->setChecked(true);
    // Full screen is switched off in the settings and in the settings dialog, and the capture
    // rectangle is reset to fixed coordinates.
    if (s.Fullscreen) {
        platform::messageBox(QStringLiteral(
            "Full screen mode will now be disabled. Please reset your video coordinates."));
        s.Fullscreen = 0;
        if (SettingsDialogLink* dialog = host_.settingsDialog())
            dialog->checkFullScreen(false);
        setCaptureRect(s, {300, 300, 700, 600});
    }
}

void UADDlg::onClose(std::function<void()> then) {
    Settings& s = settings();
    if (enable_->isChecked()) {
        // Hide is cleared because switchOn refuses to turn the driver on in hide mode.
        s.AudioGopher = 1;
        s.Hide = 0;
        // The driver's window first: without it the driver stays off.
        openDriverProgram(this, [this, then](bool opened) {
            if (!opened) {
                settings().AudioGopher = 0;
                enable_->setChecked(false);
            }
            finishClose(then);
        });
        return;
    }
    s.AudioGopher = 0;
    const bool vista = facts().IsVistaOrLater;
    const auto rest = [this, vista, then] {
        if (vista)
            settings().Spekto = 1;
        finishClose(then);
    };
    // Without Vista the level program is always updated. On Vista it is updated only when Spekto
    // is 0, and Spekto becomes 1 in every Vista case, for example 2 becomes 1 with no update.
    if (!vista || s.Spekto == 0)
        updateLevelProgram(1, this, rest);
    else
        rest();
}

void UADDlg::finishClose(const std::function<void()>& then) {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    bool numeric = false;
    // Non-numeric, negative or too large text gives 0. Examples: " 800 " gives 800, "-5" gives 0,
    // and "3000000000" is above INT_MAX so it also gives 0.
    const uint delay = delay_->text().trimmed().toUInt(&numeric);
    s.Delay = numeric && delay <= uint(INT_MAX) ? int(delay) : 0;
    host_.applyFormatDefaults();
    // With the driver on, WaveInMode is cleared before saving.
    if (s.AudioGopher)
        store.WaveInMode = false;
    store.saveSettings();
    // The dialog is accepted before `then` runs, so a follow-up message appears after the dialog
    // has gone.
    accept();
    if (then)
        then();
}

} // namespace recorder::audio
