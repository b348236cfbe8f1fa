/*
 * Shows the stored recording settings in one dialog, lets the user change them and saves them when
 * every check passes. The constructor builds the controls, then the menu, then loads the settings
 * and shows them; showSettings and the show… helpers read the settings into the controls. Format
 * changes and the closing checks run inside changes_.own, so Cancel, Escape and the scheduler
 * command take them back through takeBackChanges. Dialogs and hooks opened from here run through
 * runOther, so what they save stays. Close copies the controls into a SettingsForm, lets
 * closeSettings check and save it, and accepts only on CloseResult::Closed.
 */
#include "recorder/panel/windows/settingsdlg.h"

#include "recorder/panel/windows/settingsdialogs.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "platform/desktop/folderchooser.h"
#include "recorder/core/formats.h"
#include "recorder/core/messagesenders.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsformat.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/windows/aboutdlg.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/panel/formatchange.h"
#include "recorder/panel/formatchoice.h"
#include "recorder/panel/formatdefaults.h"
#include "recorder/panel/windows/detectionmodedlg.h"
#include "recorder/panel/windows/dvdoptionsdlg.h"
#include "recorder/panel/windows/hidemodedlg.h"
#include "recorder/panel/windows/monitordlg.h"
#include "recorder/panel/windows/themeoptionsdlg.h"
#include "recorder/panel/windows/videoacceldlg.h"
#include "recorder/panel/windows/videooptionsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {
namespace {

// Sets the object name to the id's decimal text (1054 becomes "1054") and returns the same widget,
// so it can be created, named and assigned in one expression.
template <class W> W* named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

QString rateText(float rate) {
    // 29.97 and 23.97 keep their fraction; the others are whole numbers.
    const int whole = int(rate);
    return float(whole) == rate ? QString::number(whole) : QString::number(rate, 'f', 2);
}

// Puts `values` into a bit-rate list and selects `pick` (nothing when absent).
void fillRates(QComboBox* box, const std::vector<int>& values, std::optional<int> pick) {
    // Cleared first, so each format change refills the list instead of adding to the old entries.
    box->clear();
    for (int v : values)
        box->addItem(QString::number(v));
    // findText gives -1 when the value is not in the list, so a missing pick and a value the
    // format does not offer both leave no selection. For example, pick 192 against {128, 256}
    // shows nothing.
    box->setCurrentIndex(pick ? box->findText(QString::number(*pick)) : -1);
}

} // namespace

// The order matters: the QVBoxLayout must exist before buildMenu puts the menu bar on it.
// buildMenu must run before showSettings, which sets the universal audio check mark.
SettingsDlg::SettingsDlg(SettingsDlgHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Pellora Video Capture Settings"));
    auto* layout = new QVBoxLayout(this);

    // Format and rates.
    auto* formatBox = new QGroupBox(QStringLiteral("Output format"), this);
    auto* grid = new QGridLayout(formatBox);
    format_ = named(new QComboBox(formatBox), 1054);
    videoBitrate_ = named(new QComboBox(formatBox), 1034);
    audioBitrate_ = named(new QComboBox(formatBox), 1037);
    frameRate_ = named(new QComboBox(formatBox), 1035);
    // Editable, so a rate that is not in the list can be typed; showFrameRate sets the text rather
    // than picking an entry.
    frameRate_->setEditable(true);
    frameRate_->addItems(frameRateList());
    grid->addWidget(new QLabel(QStringLiteral("Format:"), formatBox), 0, 0);
    grid->addWidget(format_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Video bitrate:"), formatBox), 1, 0);
    grid->addWidget(videoBitrate_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kbps"), formatBox), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Audio bitrate:"), formatBox), 2, 0);
    grid->addWidget(audioBitrate_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kbps"), formatBox), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Frame rate:"), formatBox), 3, 0);
    grid->addWidget(frameRate_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("fps"), formatBox), 3, 2);
    grid->setColumnStretch(1, 1);

    // What is recorded and for how long.
    auto* recordBox = new QGroupBox(QStringLiteral("Recording"), this);
    auto* recordGrid = new QGridLayout(recordBox);
    recordVideo_ = named(new QCheckBox(QStringLiteral("Record video"), recordBox), 1060);
    recordAudio_ = named(new QCheckBox(QStringLiteral("Record audio"), recordBox), 1058);
    maxFileSize_ = named(new QLineEdit(recordBox), 1055);
    recordingTime_ = named(new QLineEdit(recordBox), 1056);
    recordingName_ = named(new QLineEdit(recordBox), 1086);
    // Nine characters keep the typed megabyte value to at most nine digits.
    maxFileSize_->setMaxLength(9);
    recordingTime_->setMaxLength(20);
    recordingTime_->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    recordingName_->setMaxLength(100);
    recordGrid->addWidget(recordVideo_, 0, 0);
    recordGrid->addWidget(recordAudio_, 0, 1);
    recordGrid->addWidget(new QLabel(QStringLiteral("Maximum file size:"), recordBox), 1, 0);
    recordGrid->addWidget(maxFileSize_, 1, 1);
    recordGrid->addWidget(new QLabel(QStringLiteral("MB"), recordBox), 1, 2);
    recordGrid->addWidget(new QLabel(QStringLiteral("Recording time:"), recordBox), 2, 0);
    recordGrid->addWidget(recordingTime_, 2, 1);
    recordGrid->addWidget(new QLabel(QStringLiteral("hh:mm:ss"), recordBox), 2, 2);
    recordGrid->addWidget(new QLabel(QStringLiteral("Recording name:"), recordBox), 3, 0);
    recordGrid->addWidget(recordingName_, 3, 1, 1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(formatBox, 1);
    top->addWidget(recordBox, 1);
    layout->addLayout(top);

    // The panel's switches.
    auto* switches = new QHBoxLayout;
    fullScreen_ = named(new QCheckBox(QStringLiteral("Full Screen"), this), 1027);
    setTopWindow_ = named(new QCheckBox(QStringLiteral("Set Top Window"), this), 1084);
    keepOnTop_ = named(new QCheckBox(QStringLiteral("Keep on top"), this), 1072);
    showCursor_ = named(new QCheckBox(QStringLiteral("Show Cursor"), this), 1092);
    for (QCheckBox* box : {fullScreen_, setTopWindow_, keepOnTop_, showCursor_})
        switches->addWidget(box);
    switches->addStretch(1);
    layout->addLayout(switches);

    // Set-up labels with their buttons.
    auto* setUpBox = new QGroupBox(QStringLiteral("Setup"), this);
    auto* setUpGrid = new QGridLayout(setUpBox);
    videoSetUp_ = named(new QLabel(setUpBox), 1168);
    audioSetUp_ = named(new QLabel(setUpBox), 1169);
    audioSetup_ = named(new QPushButton(QStringLiteral("Audio Setup"), setUpBox), 1041);
    monitor_ = named(new QLabel(setUpBox), 1225);
    selectMonitor_ = named(new QPushButton(QStringLiteral("Select Monitor"), setUpBox), 1224);
    detectionMode_ = named(new QLabel(setUpBox), 1228);
    theme_ = named(new QLabel(setUpBox), 1229);
    background_ = named(new QPushButton(setUpBox), 32956);
    setUpGrid->addWidget(videoSetUp_, 0, 0);
    setUpGrid->addWidget(audioSetUp_, 1, 0);
    setUpGrid->addWidget(audioSetup_, 1, 1);
    setUpGrid->addWidget(monitor_, 2, 0);
    setUpGrid->addWidget(selectMonitor_, 2, 1);
    setUpGrid->addWidget(detectionMode_, 3, 0);
    setUpGrid->addWidget(theme_, 4, 0);
    setUpGrid->addWidget(new QLabel(QStringLiteral("Background mode:"), setUpBox), 5, 0);
    setUpGrid->addWidget(background_, 5, 1);
    setUpGrid->setColumnStretch(0, 1);
    layout->addWidget(setUpBox);

    // Versions and the buttons.
    auto* bottom = new QHBoxLayout;
    auto* versions = new QVBoxLayout;
    windowsVersion_ = named(new QLabel(this), 1152);
    version_ = named(new QLabel(this), 1100);
    versions->addWidget(windowsVersion_);
    versions->addWidget(version_);
    bottom->addLayout(versions, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    // The buttons carry "1" and "2" as object names, in the same way as the other controls carry
    // their numbers.
    close->setObjectName(QStringLiteral("1"));
    close->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("2"));
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // Close has the accept role, but the box's accepted signal is not connected. Clicking only
    // runs closeDialog, which accepts only after the checks pass.
    connect(close, &QPushButton::clicked, this, &SettingsDlg::closeDialog);
    // Routed to the overridden reject, so what this dialog changed by itself is taken back.
    connect(cancel, &QPushButton::clicked, this, &SettingsDlg::reject);
    // activated fires only on the user's choice, not on setCurrentIndex. Refilling the list in
    // fillFormats or selectFormat therefore starts no format change.
    connect(format_, &QComboBox::activated, this, &SettingsDlg::formatChosen);
    connect(background_, &QPushButton::clicked, this, &SettingsDlg::backgroundMode);
    connect(audioSetup_, &QPushButton::clicked, this, [this] {
        runHook(hooks_.audioSetup, QStringLiteral("The audio setup"));
        showAudioLabel();
        // After the audio setup, Record audio is ticked again when the settings are not audio-only
        // and both an audio source and an output are set.
        if (settings().AudioOnly == 0 && !settings().AudioSource.isEmpty() &&
            !settings().AudioOutput.isEmpty())
            recordAudio_->setChecked(true);
    });
    connect(selectMonitor_, &QPushButton::clicked, this, [this] {
        runOptionDialog<MonitorDlg>();
        showMonitorLabel();
    });

    buildMenu();

    // Opening.
    SettingsStore& store = settingsStore();
    // A failed load is reported, but the dialog still opens and shows whatever the store holds.
    if (store.loadSettings() == 0)
        platform::messageBox(
            QStringLiteral("Cannot read screen coordinates from file Settings.ini"));
    showSettings();
}

void SettingsDlg::buildMenu() {
    auto* bar = new QMenuBar(this);
    // Placed on the layout, so the menu bar sits above all the group boxes.
    layout()->setMenuBar(bar);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    connect(options->addAction(QStringLiteral("&Recommended Settings")), &QAction::triggered, this,
            &SettingsDlg::recommendedSettings);
    connect(options->addAction(QStringLiteral("Video &capture options")), &QAction::triggered, this,
            [this] {
                runOptionDialog<VideoOptionsDlg>();
                showModeLabels();
            });
    connect(options->addAction(QStringLiteral("Installed video &codecs")), &QAction::triggered,
            this, [this] {
                // With no codecs hook, only the message is shown; the lists are not refilled.
                if (!hooks_.installedCodecs) {
                    notAvailable(QStringLiteral("The list of installed video codecs"));
                    return;
                }
                // Modal over this dialog; hiding this one would end it. A codec
                // chosen as the format records at 15 frames per second.
                runOther([this] {
                    // A false result means no codec was chosen: the frame rate stays and nothing
                    // is saved.
                    if (!hooks_.installedCodecs(this))
                        return;
                    settings().FrameRate = 15.0f;
                    settingsStore().saveSettings();
                });
                // The lists are refilled whatever the codec dialog did, because the saved codec
                // decides which format entries exist.
                fillFormats();
                fillBitrateLists(settings().Protocol);
                showFrameRate(settings().FrameRate);
            });
    options->addSeparator();
    connect(options->addAction(QStringLiteral("Video &detection mode")), &QAction::triggered, this,
            [this] {
                runOptionDialog<DetectionModeDlg>();
                showModeLabels();
            });
    connect(options->addAction(QStringLiteral("Video &acceleration")), &QAction::triggered, this,
            [this] { runOptionDialog<VideoAccelDlg>(); });
    connect(options->addAction(QStringLiteral("Windows &theme")), &QAction::triggered, this,
            [this] {
                runOptionDialog<ThemeOptionsDlg>();
                showModeLabels();
            });
    connect(options->addAction(QStringLiteral("&Hide mode")), &QAction::triggered, this,
            [this] { runOptionDialog<HideModeDlg>(); });
    options->addSeparator();
    connect(options->addAction(QStringLiteral("Restore &initial settings")), &QAction::triggered,
            this, [this] {
                // When the reset is declined or fails, the dialog stays open as it was.
                if (!settingsStore().restoreInitialSettings())
                    return;
                // Set before closing, so any later takeBackChanges leaves the reset file alone.
                // QDialog::reject is called directly, which skips this class's reject.
                keepFile_ = true;
                QDialog::reject();
                if (hooks_.closeProgram)
                    hooks_.closeProgram();
            });

    QMenu* audio = bar->addMenu(QStringLiteral("&Audio recording options"));
    // Kept so that showSettings and the driver command can set the check mark from the saved
    // AudioGopher value.
    universalAudio_ = audio->addAction(QStringLiteral("&Universal Audio Driver (UAD)"));
    universalAudio_->setCheckable(true);
    connect(universalAudio_, &QAction::triggered, this, [this] {
        // The driver records MPEG-2 without full screen: the format it forces
        // belongs to the driver's choice, which Cancel leaves alone. The rest
        // of the dialog keeps what the user has typed.
        runOther([this] {
            runHook(hooks_.universalAudioDriver, QStringLiteral("The Universal Audio Driver"));
            const Settings& st = settings();
            // The mark follows the saved AudioGopher, not the click. If the driver dialog leaves
            // it off, the mark goes off again.
            universalAudio_->setChecked(st.AudioGopher != 0);
            showAudioLabel();
            fullScreen_->setEnabled(!st.AudioGopher);
            if (st.AudioGopher) {
                fullScreen_->setChecked(st.Fullscreen != 0);
                // The format is forced and saved only when the saved format or the list's text
                // differs from MPEG-2. This runs inside runOther, so Cancel keeps it.
                if (!isFormat(st.Protocol, Format::Mpeg2) ||
                    format_->currentText() != QStringLiteral("MPEG-2")) {
                    formatChanged(QStringLiteral("MPEG-2"));
                    settingsStore().saveSettings();
                }
            }
        });
    });
    connect(audio->addAction(QStringLiteral("&Enable/Disable audio bar graph")),
            &QAction::triggered, this,
            [this] { runHook(hooks_.audioBarGraph, QStringLiteral("The audio bar graph")); });
    connect(audio->addAction(QStringLiteral("&Test speakers (Windows 7, Vista)")),
            &QAction::triggered, this,
            [this] { runHook(hooks_.testSpeakers, QStringLiteral("The speaker test")); });
    connect(audio->addAction(QStringLiteral("&Sound settings")), &QAction::triggered, this,
            [this] { runHook(hooks_.soundSettings, QStringLiteral("The sound settings")); });

    QMenu* scheduler = bar->addMenu(QStringLiteral("&Scheduler"));
    connect(scheduler->addAction(QStringLiteral("Open &now")), &QAction::triggered, this, [this] {
        // The scheduler gets the recording name as typed. This dialog then cancels, which takes
        // back its own changes.
        openSchedulerNow(recordingName_->text());
        reject();
    });

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    connect(tools->addAction(QStringLiteral("Setup &Storage folder")), &QAction::triggered, this,
            &SettingsDlg::chooseRecordingFolder);

    QMenu* recordings = bar->addMenu(QStringLiteral("&Recordings"));
    connect(recordings->addAction(QStringLiteral("&List of recordings")), &QAction::triggered, this,
            [this] { runHook(hooks_.recordingsList, QStringLiteral("The list of recordings")); });
}

// An unset hook only shows the message. A set hook runs with this dialog as its parent; capturing
// by reference is enough because the call returns before runHook does.
void SettingsDlg::runHook(const std::function<void(QWidget*)>& hook, const QString& what) {
    if (!hook) {
        notAvailable(what);
        return;
    }
    runOther([&] { hook(this); });
}

void SettingsDlg::runOther(const std::function<void()>& step) {
    // The store goes with the step, so changes_ can keep what the step saves apart from the
    // changes recorded through changes_.own.
    changes_.other(settingsStore(), step);
}

// Each option dialog is modal over this one. Its result is ignored: the callers only refresh the
// labels afterward.
template <class Dialog> void SettingsDlg::runOptionDialog() {
    runOther([this] {
        Dialog dialog(this);
        dialog.exec();
    });
}

void SettingsDlg::showSettings() {
    SettingsStore& store = settingsStore();
    // A reference into the store's record, not a copy, because the Spekto reset below has to
    // change it.
    Settings& s = store.record;
    const StartupFacts& f = facts();

    videoSetUp_->setText(s.Screen == 1 ? QStringLiteral("Video setup: BASIC")
                                       : QStringLiteral("Video setup: ENHANCED"));
    // With AudioGopher on, on Vista or later, a nonzero Spekto is cleared and saved before the
    // audio label is chosen.
    if (s.AudioGopher && f.IsVistaOrLater && s.Spekto != 0) {
        s.Spekto = 0;
        store.saveSettings();
    }
    showAudioLabel();

    fillFormats();
    fillBitrateLists(s.Protocol);
    showFrameRate(s.FrameRate);

    // Zero shows an empty field, which the tooltips describe as no limit; the same holds for the
    // recording time below.
    maxFileSize_->setText(s.MaxFileSize ? QString::number(s.MaxFileSize) : QString());
    recordingTime_->setText(s.MaxFileTime ? maxFileTimeText(s.MaxFileTime) : QString());
    // When neither flag is set, both boxes are ticked. AudioOnly set alone ticks only Record
    // audio.
    const bool neither = !s.AudioOnly && !s.VideoOnly;
    recordAudio_->setChecked(neither || s.AudioOnly);
    recordVideo_->setChecked(neither || s.VideoOnly);
    keepOnTop_->setChecked(s.OnTop != 0);
    setTopWindow_->setChecked(s.SetTopWindow != 0);
    fullScreen_->setChecked(s.Fullscreen != 0);
    showCursor_->setChecked(s.Cursor != 0);
    recordingName_->setText(f.RequestedFile);
    windowsVersion_->setText(f.WindowsVersionText);
    version_->setText(QStringLiteral("File Version: %1").arg(QLatin1String(kVersionText)));

    fullScreen_->setEnabled(!s.AudioGopher);
    // The action is null until buildMenu has run.
    if (universalAudio_)
        universalAudio_->setChecked(s.AudioGopher != 0);

    // The tooltips are added only when not on Windows 8.
    if (!f.IsWindows8) {
        format_->setToolTip(QStringLiteral("The kind of video file to record"));
        frameRate_->setToolTip(QStringLiteral("Pictures per second, 1 to 50"));
        maxFileSize_->setToolTip(QStringLiteral("Stop when the file reaches this size; empty "
                                                "for no limit"));
        recordingTime_->setToolTip(QStringLiteral("Stop after this time (hh:mm:ss); empty for "
                                                  "no limit"));
        fullScreen_->setToolTip(QStringLiteral("Record the whole screen"));
        setTopWindow_->setToolTip(
            QStringLiteral("Keep the window you picked above all other windows while it is "
                           "recorded. The control panel is never recorded: it steps aside from "
                           "the recorded area either way"));
    }
    showMonitorLabel();
    showModeLabels();
}

void SettingsDlg::showAudioLabel() {
    const Settings& s = settings();
    const StartupFacts& f = facts();
    QString text;
    // The first match wins: WaveIn mode from the store, then AudioGopher, then automatic audio
    // (Vista or later with Spekto nonzero, dual or not). Otherwise the label reads MANUAL.
    if (settingsStore().WaveInMode)
        text = QStringLiteral("Audio setup: WaveIn");
    else if (s.AudioGopher)
        text = QStringLiteral("Audio setup: Universal Audio");
    else if (f.IsVistaOrLater && s.Spekto != 0)
        text = s.DualAudio ? QStringLiteral("Audio setup: AUTO DUAL")
                           : QStringLiteral("Audio setup: AUTO");
    else
        text = QStringLiteral("Audio setup: MANUAL");
    audioSetUp_->setText(text);
}

void SettingsDlg::showMonitorLabel() {
    const Settings& s = settings();
    // The monitor label and its button are hidden when fewer than two monitors are reported or
    // when Screen is 1, the BASIC video setup.
    const bool one = currentScreen(hooks_).MonitorCount < 2 || s.Screen == 1;
    monitor_->setVisible(!one);
    selectMonitor_->setVisible(!one);
    monitor_->setText(QStringLiteral("(Selected monitor # %1)").arg(s.Monitor));
}

// Rereads the settings each time, so the labels follow what an option dialog has just saved.
void SettingsDlg::showModeLabels() {
    const Settings& s = settings();
    videoSetUp_->setText(s.Screen == 1 ? QStringLiteral("Video setup: BASIC")
                                       : QStringLiteral("Video setup: ENHANCED"));
    detectionMode_->setText(s.AutoMark ? QStringLiteral("Video detection mode: AUTO")
                                       : QStringLiteral("Video detection mode: MANUAL"));
    // The theme line is shown only on Vista or later.
    theme_->setVisible(facts().IsVistaOrLater);
    theme_->setText(s.BasicTheme ? QStringLiteral("Windows theme: Windows 7 Basic")
                                 : QStringLiteral("Windows theme: No Change"));
    // The button names the action it will take: with HideWindow set it reads "Disable".
    background_->setText(s.HideWindow ? QStringLiteral("Disable") : QStringLiteral("Enable"));
}

void SettingsDlg::fillFormats() {
    const Settings& s = settings();
    format_->clear();
    // The entries depend on the saved format and codec. Each item carries its format code as item
    // data, which form and formatChosen read back.
    for (const FormatEntry& entry : formatEntries(s.Protocol, s.VideoCodec))
        format_->addItem(entry.name, entry.protocol);
    selectFormat(s.Protocol, s.VideoCodec);
}

void SettingsDlg::selectFormat(int protocol, const QString& name) {
    // Two entries can read alike (MP4 as a fixed format and as the chosen
    // codec): the format code tells them apart, the name the codecs.
    int pick = -1;
    // The first entry with the format code is taken, and a later one whose text equals `name`
    // replaces it. For two code-matching entries "A" and "B", the name "B" picks "B" and an
    // unknown name picks "A"; no code match leaves no selection.
    for (int i = 0; i < format_->count(); ++i) {
        if (format_->itemData(i).toInt() != protocol)
            continue;
        if (pick < 0 || format_->itemText(i) == name)
            pick = i;
    }
    format_->setCurrentIndex(pick);
}

void SettingsDlg::fillBitrateLists(int protocol) {
    const Settings& s = settings();
    // The lists come from the given format, while the selections come from the saved bit rates.
    const FormatLists lists = formatLists(protocol);
    fillRates(videoBitrate_, lists.video, s.VideoBitrate);
    fillRates(audioBitrate_, lists.audio, s.AudioBitrate);
}

void SettingsDlg::showFrameRate(float rate) {
    frameRate_->setCurrentText(rateText(rate));
}

void SettingsDlg::formatChanged(const QString& chosen) {
    // The format code is worked out from the text alone, as when the universal audio driver forces
    // MPEG-2.
    changeFormatTo({chosen, protocolForFormat(chosen)});
}

void SettingsDlg::formatChosen(int index) {
    // Index -1 means no entry, so there is nothing to change.
    if (index < 0)
        return;
    changeFormatTo({format_->itemText(index), format_->itemData(index).toInt()});
}

void SettingsDlg::changeFormatTo(const FormatEntry& chosen) {
    FormatChangeEnv env;
    // changeFormat can open the DVD options or the video options dialog modally over this one
    // through these functions.
    env.dvdOptions = [this] {
        DvdOptionsDlg dvd(this);
        dvd.exec();
    };
    env.videoOptions = [this] {
        VideoOptionsDlg options(this);
        options.exec();
    };
    FormatChange change;
    // Run inside changes_.own, so the values changeFormat sets at once count as this dialog's own
    // and Cancel takes them back.
    changes_.own(settingsStore(), [&] { change = changeFormat(settingsStore(), chosen, env); });
    // The controls are then set from the result, not from what was chosen. The frame rate changes
    // only when the result carries one.
    selectFormat(change.protocol, change.format);
    fillRates(videoBitrate_, change.lists.video, change.lists.videoSelection);
    fillRates(audioBitrate_, change.lists.audio, change.lists.audioSelection);
    if (change.frameRate)
        showFrameRate(*change.frameRate);
    showModeLabels();
}

SettingsForm SettingsDlg::form() const {
    SettingsForm f;
    f.format = format_->currentText();
    // With no entry selected, the protocol stays as SettingsForm sets it by default.
    if (format_->currentIndex() >= 0)
        f.protocol = format_->currentData().toInt();
    f.videoBitrate = videoBitrate_->currentText();
    f.audioBitrate = audioBitrate_->currentText();
    f.frameRate = frameRate_->currentText();
    f.recordAudio = recordAudio_->isChecked();
    f.recordVideo = recordVideo_->isChecked();
    f.fullScreen = fullScreen_->isChecked();
    f.setTopWindow = setTopWindow_->isChecked();
    f.keepOnTop = keepOnTop_->isChecked();
    f.showCursor = showCursor_->isChecked();
    f.maxFileSize = maxFileSize_->text();
    f.recordingTime = recordingTime_->text();
    f.recordingName = recordingName_->text();
    return f;
}

void SettingsDlg::showForm(const SettingsForm& f) {
    // Only these five fields go back into the controls; the other controls keep what they show.
    recordAudio_->setChecked(f.recordAudio);
    recordVideo_->setChecked(f.recordVideo);
    fullScreen_->setChecked(f.fullScreen);
    maxFileSize_->setText(f.maxFileSize);
    recordingTime_->setText(f.recordingTime);
}

SettingsCloseEnv SettingsDlg::closeEnv() {
    SettingsCloseEnv env;
    env.screen = currentScreen(hooks_);
    // The same condition that makes the audio label read AUTO.
    env.automaticAudio = facts().IsVistaOrLater && settings().Spekto != 0;
    env.openAudioSetup = [this] { runHook(hooks_.audioSetup, QStringLiteral("The audio setup")); };
    env.setOnTop = hooks_.setOnTop;
    env.setTopWindow = hooks_.setTopWindow;
    env.restorePanel = hooks_.restorePanel;
    env.status = hooks_.status;
    // The init-capture holds its own copy of the hook, so the function does not read hooks_ when
    // it runs.
    env.startUniversalAudio = [start = hooks_.startUniversalAudio] {
        // The level meter gives way to the driver's own window.
        const QString meter =
            QString::fromLatin1(titles::kLevelMeter.data(), qsizetype(titles::kLevelMeter.size()));
        // The level meter window is found by its title; if it is open, it is sent WM_CLOSE before
        // the driver starts.
        if (platform::findWindow(meter))
            platform::postMessage(meter, platform::WM_CLOSE, 0, 0);
        if (start)
            start();
        else
            notAvailable(QStringLiteral("The Universal Audio Driver program"));
    };
    return env;
}

void SettingsDlg::closeDialog() {
    SettingsForm f = form();
    // Stay is the default, so the dialog stays open unless closeSettings reports Closed.
    CloseResult result = CloseResult::Stay;
    // A check that stops the closing may have taken some values already:
    // they are this dialog's own changes.
    changes_.own(settingsStore(), [&] { result = closeSettings(settingsStore(), f, closeEnv()); });
    // Written back even when the dialog stays open, so the controls show what closeSettings left
    // in the form.
    showForm(f);
    if (result == CloseResult::Closed)
        accept();
}

void SettingsDlg::reject() {
    // Qt also calls reject for Escape and the window's close button, so each of these takes back
    // this dialog's own changes.
    takeBackChanges();
    QDialog::reject();
}

void SettingsDlg::takeBackChanges() {
    // What this dialog changed by itself (a format change sets some values
    // at once) is taken back, in memory and in the file; what the dialogs
    // opened from it saved stays.
    if (!keepFile_)
        changes_.takeBack(settingsStore());
}

void SettingsDlg::chooseRecordingFolder() {
    // The chooser starts at the current recording folder. An empty result, as on the chooser's
    // cancel, changes nothing.
    const QString folder = platform::chooseFolder(
        this, QStringLiteral("Choose a folder to save recordings"), settings().RecordingFolder);
    if (folder.isEmpty())
        return;
    // Saved at once, like the choices of the other dialogs: Cancel keeps it.
    runOther([&] { takeRecordingFolder(settingsStore(), folder); });
}

void SettingsDlg::recommendedSettings() {
    // The own changes are taken back first. The result RecommendedSettings (2) then tells the
    // caller to open the recommended settings.
    takeBackChanges();
    done(RecommendedSettings);
}

void SettingsDlg::backgroundMode() {
    // This dialog ends with done(Accepted), not reject, so takeBackChanges does not run. When the
    // switch is refused, the dialog stays open.
    switchBackgroundMode(hooks_.closeProgram, [this] { done(QDialog::Accepted); });
}

} // namespace recorder
