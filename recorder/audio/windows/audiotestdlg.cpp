/*
 * Runs the audio test dialog, which chooses how the speaker sound is recorded: Auto Detect, or a
 * manual source and input picked from two lists. The dialog itself is the AudioLists that the
 * discovery functions fill and read, and filling_ keeps list changes made by code from reaching
 * the handlers that refill the inputs or switch an input on. Test builds a test graph on the
 * chosen source and records while a test sound plays on a worker; the level program's verdict
 * comes back as a window message to windowMessage, and levelTest's pending mark lets only one
 * verdict act. OK and Cancel store the choice in the settings, and closeWithPanelRestored releases
 * the test graph before closing.
 */
#include "recorder/audio/windows/audiotestdlg.h"

#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/desktop/playsound.h"
#include "recorder/audio/audiohost.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/leveltest.h"
#include "recorder/audio/speakerinput.h"
#include "recorder/audio/testaudiofile.h"
#include "recorder/core/audiostate.h"
#include "recorder/core/formats.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/recordingengine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <thread>

namespace recorder::audio {

namespace {

// The worker also uses this title to address its no-sound message to the dialog.
QString dialogTitle() {
    return QString::fromLatin1(titles::kAudioTest.data(), qsizetype(titles::kAudioTest.size()));
}

const QString kRecordingDeviceHints = QStringLiteral(
    "\r\nRECORDING DEVICES\r\n\r\nOpen the sound settings (Tools / Open Windows Audio "
    "Properties) and look at the Input Devices.\r\nMake sure the source you selected is not "
    "muted and its volume is above 50%.\r\nTo record what the speakers play choose the source "
    "called \"Monitor of\" followed by the name of your speakers.\r\n\r\nThen run the audio "
    "test again.");

const QString kAutoDetectHints = QStringLiteral(
    "\r\nOn Windows 7 and Vista the audio recording is automatically setup when Pellora Video "
    "Capture is installed.\r\n\r\nWith Auto Detect checked the recorder records the sound your "
    "speakers play, whatever program plays it. Uncheck Auto Detect only to record from a "
    "microphone, a Line In or another source chosen from the lists.");

const QString kDualAudioHints = QStringLiteral(
    "\r\nDUAL AUDIO - speak over the video\r\n\r\n1. Connect and switch on your "
    "microphone.\r\n2. Check Auto Detect, then check Dual Audio.\r\n3. Click OK.\r\n4. Start "
    "the video and the recording; the speaker sound and your voice are recorded together.");

const QString kTroubleshootText = QStringLiteral(
    "\r\nAUDIO TROUBLESHOOTING\r\n\r\nNo sound in the recordings:\r\n- Check Auto Detect in "
    "this dialog to record the sound your speakers play.\r\n- In manual mode choose a source "
    "whose input is \"Stereo Mix\" (a monitor of your speakers) and run the test.\r\n- Open "
    "the sound settings (Tools menu) and check that the speakers are not muted.\r\n- Set the "
    "speakers to Stereo, 44100 or 48000 Hz.\r\n\r\nIf nothing helps, try the Universal Audio "
    "Driver (Tools menu).");

// The source list: listed again each time it drops down, so sources that
// came or went since are seen.
class SourceList : public QComboBox {
public:
    SourceList(QWidget* parent, std::function<void()> beforePopup)
        : QComboBox(parent), beforePopup_(std::move(beforePopup)) {}
    void showPopup() override {
        beforePopup_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> beforePopup_;
};

} // namespace

// The flag only changes how the list is named: true at opening, false when Auto Detect is switched
// off.
QString AudioTestDlg::hintText(bool fromAudioSourcesList) {
    return QStringLiteral(
               "Run this test to find out if your audio card supports recording from an internal "
               "source (other then microphone or Line In).\r\n\r\nSet the audio volume to 50% or "
               "higher. Select an audio source %1 then open the Audio Input list and select "
               "\"Stereo Mix\", \"Wave Out\", \"What you Hear\", \"Master Volume\", \"Rec. "
               "Playback\"(if available).\r\n\r\nClick the Test button to begin.")
        .arg(fromAudioSourcesList ? QStringLiteral("from the Audio Sources list above")
                                  : QStringLiteral("from the list above"));
}

AudioTestDlg::AudioTestDlg(AudioHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(dialogTitle());
    auto* menu = new QMenuBar(this);
    QMenu* tools = menu->addMenu(QStringLiteral("Tools"));
    connect(tools->addAction(QStringLiteral("Open Windows Audio Properties")), &QAction::triggered,
            this, [] { openSoundSettings(); });
    connect(tools->addAction(QStringLiteral("&Universal Audio Driver (UAD)")), &QAction::triggered,
            this, &AudioTestDlg::onDriverCommand);
    tools->addAction(QStringLiteral("&Test speakers (Windows 7, Vista)"));
    tools->addAction(QStringLiteral("More audio recording options"));
    connect(menu->addAction(QStringLiteral("Troubleshoot ")), &QAction::triggered, this,
            [this] { host_.showHints(kTroubleshootText); });

    // Relisting sets filling_, so selection changes made while the list is rebuilt don't refill
    // the inputs.
    sources_ = new SourceList(this, [this] {
        filling_ = true;
        listSources(*this);
        filling_ = false;
    });
    sources_->setObjectName(QStringLiteral("1213"));
    inputs_ = new QComboBox(this);
    inputs_->setObjectName(QStringLiteral("1031"));
    autoDetect_ = new QCheckBox(QStringLiteral(" Auto Detect"), this);
    autoDetect_->setObjectName(QStringLiteral("1108"));
    dualAudio_ = new QCheckBox(QStringLiteral(" Dual Audio (speak over video)"), this);
    dualAudio_->setObjectName(QStringLiteral("1122"));
    test_ = new QPushButton(QStringLiteral("Test"), this);
    test_->setObjectName(QStringLiteral("1057"));
    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("1059"));
    report_->setReadOnly(true);
    auto* hints = new QPushButton(QStringLiteral("Hints"), this);
    hints->setObjectName(QStringLiteral("1155"));
    auto* dualHints = new QPushButton(QStringLiteral("?"), this);
    dualHints->setObjectName(QStringLiteral("1154"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Audio Sources"), this), 0, 0);
    grid->addWidget(sources_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Audio Input"), this), 1, 0);
    grid->addWidget(inputs_, 1, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(autoDetect_);
    checks->addWidget(hints);
    checks->addWidget(dualAudio_);
    checks->addWidget(dualHints);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addWidget(report_, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    // The two check boxes change only through their handlers.
    connect(autoDetect_, &QCheckBox::clicked, this, [this](bool now) {
        // By the time the click arrives, it has already toggled the box; the box is put back, so
        // the handler sees the state from before the click and sets the new state itself.
        autoDetect_->setChecked(!now);
        onAutoDetect();
    });
    connect(dualAudio_, &QCheckBox::clicked, this, [this](bool now) {
        dualAudio_->setChecked(!now);
        onDualAudio();
    });
    connect(test_, &QPushButton::clicked, this, &AudioTestDlg::onTest);
    connect(ok, &QPushButton::clicked, this, &AudioTestDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &AudioTestDlg::onCancel);
    connect(hints, &QPushButton::clicked, this, [this] { host_.showHints(kAutoDetectHints); });
    connect(dualHints, &QPushButton::clicked, this, [this] { host_.showHints(kDualAudioHints); });
    connect(sources_, &QComboBox::currentIndexChanged, this, [this] {
        // Changes made while filling_ is set come from code, not from the user, and are ignored.
        if (!filling_)
            fillInputs(*this);
    });
    connect(inputs_, &QComboBox::currentIndexChanged, this, [this] {
        // When the user picks an input, it is switched on at once and its name is stored.
        if (!filling_)
            applySelectedInput(*this);
    });

    title_ = std::make_unique<platform::OwnedTitle>(dialogTitle(), this);

    // Opening.
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    const bool vista = facts().IsVistaOrLater;
    testFailed_ = false;
    // Without Vista or later and without AudioGopher, Spekto is cleared and saved, so the rest of
    // the opening runs in manual mode.
    if (!vista && !s.AudioGopher) {
        s.Spekto = 0;
        store.saveSettings();
    }
    // Sources are listed unless Vista or later runs with Auto Detect on; if nothing is listed, a
    // message is shown but the dialog still opens.
    if (!vista || s.Spekto == 0) {
        filling_ = true;
        const int listed = listSources(*this);
        filling_ = false;
        if (!listed)
            platform::messageBox(QStringLiteral("Cannot find or setup the audio source."));
    }
    if (vista && s.Spekto) {
        setReport(QStringLiteral(
            "\r\nOn Windows 7 or Vista computers you should normally leave the Auto Detect button "
            "checked.\r\n\r\nUncheck this button only if you're recording from an external audio "
            "source like a microphone or if you want to use your sound card recording options."));
        sources_->setEnabled(false);
        inputs_->setEnabled(false);
    } else {
        setReport(hintText(true));
    }
    // Takes any test still marked pending, so a late verdict from an earlier test is ignored by
    // onSoundRecorded and onNoSound.
    levelTest().takePending();
    // In manual mode Test works, and Auto Detect and Dual Audio are enabled only on Vista or
    // later.
    if (s.Spekto) {
        autoDetect_->setEnabled(true);
        autoDetect_->setChecked(true);
        test_->setEnabled(false);
        dualAudio_->setEnabled(true);
    } else {
        autoDetect_->setChecked(false);
        test_->setEnabled(true);
        autoDetect_->setEnabled(vista);
        dualAudio_->setEnabled(vista);
    }
    // The test file is made anew at each opening; if it can't be written, only a message is shown.
    const QString logPath = store.DataFolder + u'/' + QLatin1String(kTestAudioFileName);
    if (!writeTestAudioFile(logPath, QDateTime::currentDateTime()))
        platform::messageBox(QStringLiteral("Cannot create audio test file %1").arg(logPath));
    dualAudio_->setChecked(s.DualAudio != 0);
}

// Releases a test graph left by a path that doesn't close through closeWithPanelRestored, such as
// OK with AudioGopher set.
AudioTestDlg::~AudioTestDlg() {
    tearDownTestGraph();
}

QString AudioTestDlg::report() const {
    return report_->toPlainText();
}

void AudioTestDlg::setReport(const QString& text) {
    report_->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void AudioTestDlg::appendReport(const QString& text) {
    // The shown text already has LF line ends, so only the appended part is converted.
    setReport(report_->toPlainText() + text);
}

void AudioTestDlg::onAutoDetect() {
    // If the box is checked, Auto Detect was on and this click turns it off: manual mode clears
    // Dual Audio, enables the lists and Test, and lists the sources if none is shown. Otherwise
    // the lists are locked and the report is emptied.
    if (autoDetect_->isChecked()) {
        autoDetect_->setChecked(false);
        dualAudio_->setChecked(false);
        test_->setEnabled(true);
        sources_->setEnabled(true);
        inputs_->setEnabled(true);
        setReport(hintText(false));
        if (sources_->currentText().isEmpty()) {
            filling_ = true;
            listSources(*this);
            filling_ = false;
        }
    } else {
        autoDetect_->setChecked(true);
        test_->setEnabled(false);
        sources_->setEnabled(false);
        inputs_->setEnabled(false);
        setReport(QString());
    }
    // Saves whatever the settings hold; Spekto itself is set only at opening, by OK, or by Cancel.
    settingsStore().saveSettings();
}

void AudioTestDlg::onDualAudio() {
    // Dual Audio can be toggled only while Auto Detect is checked; the stored DualAudio changes
    // only on OK.
    if (!autoDetect_->isChecked()) {
        platform::messageBox(
            QStringLiteral("To use this feature you should check the Auto Detect button"));
        return;
    }
    dualAudio_->setChecked(!dualAudio_->isChecked());
}

void AudioTestDlg::onTest() {
    if (!checkSelectedSource(*this))
        return;
    applySelectedInput(*this);
    testFailed_ = false;
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    if (s.AudioGopher) {
        startLevelTest();
        return;
    }
    // A stored source whose name contains this text is not tested; the user must pick one from the
    // lists.
    if (s.AudioSource.contains(QLatin1String("VarAru5"))) {
        platform::messageBox(
            QStringLiteral("Select an Audio Source and an Audio Input from the lists above"));
        return;
    }
    tearDownTestGraph();
    // The chosen source records while the test sound plays; the level
    // program measures the source of that recording, so the verdict is the
    // chosen source's own.
    if (buildTestGraph() && startTestRecording()) {
        setReport(QStringLiteral("\r\nStarting audio test\r\n"));
        // The level test starts only when the settings, including the pin stored by
        // buildTestGraph, were saved.
        if (store.saveSettings()) {
            appendReport(QStringLiteral("\r\nPlaying sound. Trying to record...\r\n"));
            startLevelTest();
        }
        return;
    }
    tearDownTestGraph();
    setReport(QStringLiteral("\r\nCannot setup audio recording.\r\n"));
    // A failed test is remembered, so OK in manual mode or Cancel then sets VideoOnly.
    testFailed_ = true;
    store.saveSettings();
    platform::messageBox(QStringLiteral("Cannot setup audio recording. Make sure the audio source "
                                        "is not disabled. Click OK to see instructions."));
    host_.showHints(kRecordingDeviceHints);
    // The sound settings open one second after the hints; the timer is tied to the dialog, so
    // nothing runs if the dialog is gone by then.
    QTimer::singleShot(1000, this, [] { openSoundSettings(); });
}

void AudioTestDlg::startLevelTest() {
    // The level program measures the test: the sound starts once it is there.
    updateLevelProgram(1, this, [] {
        const int test = levelTest().start();
        const QString sound = platform::programPath(QStringLiteral("AudioTest_2.wav"));
        // The sound plays on a worker; the dialog hears of its end by message.
        std::thread([sound, test] {
            // Only copies of sound and test are captured, so the detached worker never touches the
            // dialog; a failed playback is only traced and still goes on to soundEnded.
            if (!platform::playSoundAndWait(sound))
                DebugTrace(QStringLiteral("Cannot play %1").arg(sound));
            if (levelTest().soundEnded(test))
                platform::postMessage(dialogTitle(), kMsgNoSound, 0, 0);
        }).detach();
    });
}

bool AudioTestDlg::startTestRecording() {
    // Returns false when no graph is built; a refusal to run is traced with the engine's last
    // error.
    if (!testGraph_)
        return false;
    if (!testGraph_->runAudioTest()) {
        DebugTrace(QStringLiteral("Audio test: the test recording did not start: %1")
                       .arg(testGraph_->lastError()));
        return false;
    }
    return true;
}

void AudioTestDlg::stopTestRecording() {
    if (testGraph_)
        testGraph_->stopAudioTest();
}

void AudioTestDlg::onSoundRecorded() {
    // takePending lets only the first verdict of a test act; a second message for the same test
    // returns here.
    if (!levelTest().takePending())
        return;
    stopTestRecording();
    setReport(QString::fromLatin1(kReportRecordingOk));
    if (SettingsDialogLink* dialog = host_.settingsDialog())
        dialog->checkRecordAudio();
}

void AudioTestDlg::onNoSound() {
    const Settings& s = settings();
    // No silent report is given in driver or Auto Detect mode, and there the pending mark is left
    // as it is.
    if (s.AudioGopher || s.Spekto || !levelTest().takePending())
        return;
    stopTestRecording();
    // The text depends on the stored input name: "Stereo Mix" gets the milder text, while
    // "Microphone" gets the one that asks for another choice.
    setReport(silentTestReport(s.AudioInput));
}

void AudioTestDlg::setAudioLabel(const QString& text) {
    if (SettingsDialogLink* dialog = host_.settingsDialog())
        dialog->setAudioLabel(text);
}

void AudioTestDlg::onOk() {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    const bool vista = facts().IsVistaOrLater;
    // With AudioGopher set, the dialog is accepted at once; nothing is saved here.
    if (s.AudioGopher) {
        setAudioLabel(QStringLiteral("Audio setup / Universal Audio"));
        QDialog::accept();
        return;
    }
    // DualAudio is cleared first, so only the Auto Detect path can set it.
    s.DualAudio = 0;
    if (autoDetect_->isChecked()) {
        s.Spekto = 1;
        s.DualAudio = dualAudio_->isChecked() ? 1 : 0;
        // A failed save leaves the dialog open, with Spekto and DualAudio already changed in
        // memory.
        if (!store.saveSettings())
            return;
        closeWithPanelRestored(true);
        setAudioLabel(vista ? (s.DualAudio ? QStringLiteral("Audio setup: AUTO / DUAL")
                                           : QStringLiteral("Audio setup: AUTO"))
                            : QStringLiteral("Audio setup: MANUAL"));
        return;
    }
    s.Spekto = 0;
    s.DualAudio = 0;
    tearDownTestGraph();
    // An empty list keeps the stored source name, so OK can reuse an earlier choice.
    if (!sources_->currentText().isEmpty())
        s.AudioSource = sources_->currentText();
    if (s.AudioSource.isEmpty() || s.AudioSource.contains(QLatin1String("VarAru5"))) {
        platform::messageBox(
            QStringLiteral("No audio source is selected. Please select an audio source"));
        return;
    }
    // An output pin stored for another source does not name one of this one.
    const platform::media::FilterPtr source = currentAudioSource();
    // Example: AudioOutput names a pin of the source chosen last time; if the bound source has no
    // output pin by that name, the name is cleared and found again below. With no bound source,
    // the stored pin is kept.
    if (!s.AudioOutput.isEmpty() && source &&
        !GetPin(source, platform::media::PinDirection::Output, s.AudioOutput))
        s.AudioOutput.clear();
    if (s.AudioOutput.isEmpty()) {
        // A test graph is built only to learn the pin and is then released; buildTestGraph stores
        // the pin and shows any messages from the engine.
        const bool built = buildTestGraph();
        tearDownTestGraph();
        if (!built || s.AudioOutput.isEmpty()) {
            platform::messageBox(
                QStringLiteral("No output pin can be found for the specified audio source."));
            return;
        }
        applySelectedInput(*this);
        finishManualOk();
        return;
    }
    // The chosen source is stored once the level program is there.
    updateLevelProgram(1, this, [this] {
        applySelectedInput(*this);
        finishManualOk();
    });
}

void AudioTestDlg::finishManualOk() {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    // Audio counts as set up only when both a source and an output pin are stored; only then is
    // AudioOnly cleared.
    if (!s.AudioSource.isEmpty() && !s.AudioOutput.isEmpty()) {
        if (SettingsDialogLink* dialog = host_.settingsDialog())
            dialog->checkRecordAudio();
        s.AudioOnly = 0;
    }
    if (testFailed_)
        s.VideoOnly = 1;
    // A failed save keeps the dialog open; the label and the closing come only after a successful
    // save.
    if (!store.saveSettings())
        return;
    setAudioLabel(QStringLiteral("Audio setup: MANUAL"));
    closeWithPanelRestored(true);
}

void AudioTestDlg::onCancel() {
    // Closes first, then adjusts the settings; nothing read from the lists is stored on Cancel.
    closeWithPanelRestored(false);
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    // A stored source whose name contains this text sets Spekto again.
    if (s.AudioSource.contains(QLatin1String("VarAru5"))) {
        s.Spekto = 1;
        store.saveSettings();
    }
    if (testFailed_) {
        s.VideoOnly = 1;
        store.saveSettings();
    }
}

// Escape and the window's close button go through onCancel, so they restore the panel just as
// Cancel does.
void AudioTestDlg::reject() {
    onCancel();
}

void AudioTestDlg::closeWithPanelRestored(bool accepted) {
    // The graph is released before the dialog closes, and the panel is restored afterwards,
    // whichever way the dialog closes.
    tearDownTestGraph();
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
    host_.restorePanel();
}

void AudioTestDlg::onDriverCommand() {
    const SettingsStore& store = settingsStore();
    if (!store.record.AudioGopher && !isFormat(store.record.Protocol, Format::Mpeg2)) {
        platform::messageBox(QStringLiteral("Only MPEG-2 can be used with Universal Audio Driver"));
        return;
    }
    if (store.RecordingFolderAnsi.isEmpty()) {
        platform::messageBox(QStringLiteral("Recordings folder name %1 cannot be used. Rename this "
                                            "folder using ASCII (Roman) characters")
                                 .arg(store.record.RecordingFolder));
        return;
    }
    // Marks the driver request; QDialog::reject is called directly, so onCancel's settings changes
    // and restorePanel are skipped.
    openDriver_ = true;
    tearDownTestGraph();
    QDialog::reject();
}

bool AudioTestDlg::buildTestGraph() {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    // A new engine replaces any earlier one; callers tear the old one down first, so its graph is
    // released.
    testGraph_ = std::make_unique<RecordingEngine>();
    const EngineOutcome built = testGraph_->buildAudioTest(s.AudioSource);
    // The pin the test joined (or tried first) is the one the recordings use.
    if (!built.values.AudioOutput.isEmpty())
        s.AudioOutput = built.values.AudioOutput;
    for (const EngineMessage& message : built.messages)
        platform::messageBox(message.text);
    return built.ok && store.saveSettings();
}

void AudioTestDlg::tearDownTestGraph() {
    if (!testGraph_)
        return;
    // The graph is released before the engine is destroyed.
    testGraph_->releaseGraph();
    testGraph_.reset();
}

qint64 AudioTestDlg::windowMessage(platform::MessageId message, qint64, qint64) {
    if (message == kMsgSoundRecorded)
        onSoundRecorded();
    else if (message == kMsgNoSound)
        onNoSound();
    else if (message == platform::WM_CLOSE)
        onCancel();
    return 0;
}

// ---- The two lists -----------------------------------------------------------

bool AudioTestDlg::listsReady() const {
    return sources_ && inputs_;
}

void AudioTestDlg::clearSources() {
    sources_->clear();
}

void AudioTestDlg::addSource(const QString& name) {
    sources_->addItem(name);
}

// Selects the first entry whose text starts with prefix, ignoring case; filling_ is not set here,
// so the change reaches fillInputs unless the caller has set it.
bool AudioTestDlg::selectSourceStartingWith(const QString& prefix) {
    for (int i = 0; i < sources_->count(); ++i)
        if (sources_->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            sources_->setCurrentIndex(i);
            return true;
        }
    return false;
}

QString AudioTestDlg::selectedSource() const {
    // Returns an empty string when nothing is selected, even if the list has entries.
    return sources_->currentIndex() < 0 ? QString() : sources_->currentText();
}

void AudioTestDlg::clearInputs() {
    // Keeps filling_ set while the list changes, then restores the caller's value, so nested fills
    // stay guarded while the user's later picks are not.
    const bool was = filling_;
    filling_ = true;
    inputs_->clear();
    filling_ = was;
}

void AudioTestDlg::setInputsEnabled(bool enabled) {
    inputs_->setEnabled(enabled);
}

void AudioTestDlg::addInput(const QString& name) {
    const bool was = filling_;
    filling_ = true;
    inputs_->addItem(name);
    filling_ = was;
}

int AudioTestDlg::inputCount() const {
    return inputs_->count();
}

QString AudioTestDlg::inputText(int index) const {
    return inputs_->itemText(index);
}

int AudioTestDlg::selectedInput() const {
    return inputs_->currentIndex();
}

void AudioTestDlg::selectInput(int index) {
    // Selecting by code never switches an input on; only a pick by the user reaches
    // applySelectedInput.
    const bool was = filling_;
    filling_ = true;
    inputs_->setCurrentIndex(index);
    filling_ = was;
}

bool AudioTestDlg::selectInputStartingWith(const QString& prefix) {
    // Works like selectSourceStartingWith but goes through selectInput, so the choice is guarded
    // by filling_.
    for (int i = 0; i < inputs_->count(); ++i)
        if (inputs_->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            selectInput(i);
            return true;
        }
    return false;
}

} // namespace recorder::audio
