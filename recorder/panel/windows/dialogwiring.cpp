/*
 * Builds the panel's PanelDialogs, a set of dialog openers, together with the SettingsDlgHooks
 * through which the settings dialog calls back into the panel and the audio code. Each call makes
 * one PanelAudioHost, which the audio hooks share and keep alive through their shared_ptr copies.
 * The hooks and the dialog set hold the panel by raw pointer or reference, so the panel must
 * outlive the returned object.
 */
#include "recorder/panel/windows/dialogwiring.h"

#include "recorder/audio/audiohost.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/windows/audiocommands.h"
#include "recorder/audio/windows/detailsdlg.h"
#include "recorder/control/recordingcontrol.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/panel/formatdefaults.h"
#include "recorder/panel/windows/codecsdlg.h"
#include "recorder/panel/windows/maindlg.h"
#include "recorder/panel/windows/paneldialogs.h"
#include "recorder/panel/windows/settingsdialogs.h"
#include "recorder/recordings/windows/recordingslist.h"

namespace recorder {

namespace {

// What the audio dialogs ask of the panel: the hints window, the panel
// restored, the format defaults. The settings dialog does not link its
// controls to them.
class PanelAudioHost final : public audio::AudioHost {
public:
    // Holds the panel by reference and owns the hints window it shows.
    explicit PanelAudioHost(MainDlg& panel) : panel_(panel) {}

    void showHints(const QString& text) override { hints_.showHints(text); }
    void restorePanel() override { panel_.showNormal(); }
    void applyFormatDefaults() override { recorder::applyFormatDefaults(settingsStore()); }
    audio::SettingsDialogLink* settingsDialog() override { return nullptr; }

private:
    MainDlg& panel_;
    audio::DetailsHintsWindow hints_;
};

SettingsDlgHooks settingsHooks(MainDlg* p, RecordingControl* c,
                               const std::shared_ptr<audio::AudioHost>& audioHost) {
    SettingsDlgHooks h;
    // Each call reads the shared recording flag again.
    h.isRecording = [] { return recordingState().Recording.load(); };
    h.status = [p](const QString& text) { p->setStatusText(text); };
    h.setOnTop = [p](bool onTop) { p->setOnTop(onTop); };
    h.restorePanel = [p] { p->showNormal(); };
    h.closeProgram = [p] { p->closePanel(); };
    // The settings dialog's closing checks go on once the driver's window is there.
    h.startUniversalAudio = [] { openDriverProgramAndWait(); };
    // Every audio hook captures its own shared_ptr copy of the same host.
    h.audioSetup = [audioHost](QWidget* parent) { audio::openAudioTestDialog(parent, *audioHost); };
    h.universalAudioDriver = [audioHost](QWidget* parent) {
        audio::runDriverCommand(parent, *audioHost);
    };
    h.audioBarGraph = [](QWidget*) { audio::runBarGraphCommand(); };
    h.testSpeakers = [](QWidget*) { audio::runTestSpeakersCommand(); };
    h.soundSettings = [](QWidget*) { openSoundSettings(); };
    h.recordingsList = [p](QWidget* parent) {
        openRecordingsList(p->recordingsShell(), parent, true);
    };
    // Returns true only when the codecs dialog's OK got as far as afterOk, which needs a non-empty
    // codec name. Cancel, or OK with an empty name, gives false.
    h.installedCodecs = [c](QWidget* parent) {
        bool chosen = false;
        CodecsDlg dialog(parent, [&chosen] { chosen = true; });
        dialog.exec();
        return chosen;
    };
    return h;
}

// The dialogs the panel opens; every one is part of this program.
class PanelDialogSet final : public PanelDialogs {
public:
    // Keeps its own copy of the hooks for the settings, welcome and background-mode openers.
    PanelDialogSet(MainDlg& panel, SettingsDlgHooks hooks)
        : panel_(panel), hooks_(std::move(hooks)) {}

    // Every opener here returns true, so the panel never writes its unavailable note for them.
    bool settings(QWidget* panel) override {
        openSettingsDialog(panel, hooks_);
        return true;
    }
    bool recordingsList(QWidget* panel) override {
        // The panel's own list: no automatic DVD start.
        openRecordingsList(panel_.recordingsShell(), panel, true);
        return true;
    }
    bool detectionMode(QWidget* panel) override {
        openDetectionModeDialog(panel);
        return true;
    }
    bool welcome(QWidget* panel) override {
        openWelcomeDialog(panel, true, hooks_);
        return true;
    }
    bool otherWelcome(QWidget* panel) override {
        openWelcomeDialog(panel, false, hooks_);
        return true;
    }
    bool backgroundModeOff(QWidget*) override {
        // Acts only when background mode is on; otherwise nothing happens and true is still
        // returned.
        if (recorder::settings().HideWindow)
            switchBackgroundMode(hooks_.closeProgram);
        return true;
    }

private:
    MainDlg& panel_;
    SettingsDlgHooks hooks_;
};

} // namespace

std::unique_ptr<PanelDialogs> makePanelDialogs(MainDlg& panel, RecordingControl& control) {
    MainDlg* p = &panel;
    // Made before the hooks so the audio hooks can capture it.
    const auto audioHost = std::make_shared<PanelAudioHost>(panel);

    return std::make_unique<PanelDialogSet>(panel, settingsHooks(p, &control, audioHost));
}

} // namespace recorder
