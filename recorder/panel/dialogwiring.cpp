/*
 * Fills the shared hook tables through which the dialogs, the audio code and the recordings shell
 * reach the panel. Every panel lambda captures a raw pointer to the panel, so the panel must
 * outlive these tables unless they are refilled; each call of attachPanelDialogs replaces the
 * listed entries.
 */
#include "recorder/panel/dialogwiring.h"

#include "recorder/audio/audiocommands.h"
#include "recorder/audio/audiohooks.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/panel/codecsdlg.h"
#include "recorder/panel/formatdefaults.h"
#include "recorder/panel/maindlg.h"
#include "recorder/panel/paneldialogs.h"
#include "recorder/panel/recordingcontrol.h"
#include "recorder/panel/settingsdialogs.h"
#include "recorder/recordings/recordingslist.h"
#include "recorder/recordings/recordingsshell.h"

namespace recorder {

namespace {

SettingsDlgHooks settingsHooks(MainDlg* p, RecordingControl* c) {
    SettingsDlgHooks h;
    // Read through the atomic flag at call time, so a dialog sees the current recording state
    // rather than the state at wiring.
    h.isRecording = [] { return recordingState().Recording.load(); };
    h.status = [p](const QString& text) { p->setStatusText(text); };
    h.setOnTop = [p](bool onTop) { p->setOnTop(onTop); };
    h.restorePanel = [p] { p->showNormal(); };
    h.startUniversalAudio = [] { openDriverProgram(); };
    h.audioSetup = [](QWidget* parent) { audio::openAudioTestDialog(parent); };
    h.universalAudioDriver = [](QWidget* parent) { audio::runDriverCommand(parent); };
    h.audioBarGraph = [](QWidget*) { audio::runBarGraphCommand(); };
    h.testSpeakers = [](QWidget*) { audio::runTestSpeakersCommand(); };
    h.soundSettings = [](QWidget*) { openSoundSettings(); };
    h.recordingsList = [](QWidget* parent) { openRecordingsList(parent, true); };
    // True only if the codecs dialog called its choice callback before exec returned; the callback
    // writes a local that lives until the dialog is destroyed.
    h.installedCodecs = [c](QWidget* parent) {
        bool chosen = false;
        CodecsDlg dialog(parent, [&chosen] { chosen = true; });
        dialog.exec();
        return chosen;
    };
    return h;
}

} // namespace

void attachPanelDialogs(MainDlg& panel, RecordingControl& control) {
    MainDlg* p = &panel;
    // Built once and copied into each lambda below that needs it, so the settings, welcome and
    // other-welcome dialogs share the same callbacks.
    const SettingsDlgHooks hooks = settingsHooks(p, &control);

    PanelDialogs& d = panelDialogs();
    d.settings = [hooks](QWidget* parent) { openSettingsDialog(parent, hooks); };
    // The panel's own list: no automatic DVD start.
    d.recordingsList = [](QWidget* parent) { openRecordingsList(parent, true); };
    d.detectionMode = [](QWidget* parent) { openDetectionModeDialog(parent); };
    d.welcome = [hooks](QWidget* parent) { openWelcomeDialog(parent, true, hooks); };
    d.otherWelcome = [hooks](QWidget* parent) { openWelcomeDialog(parent, false, hooks); };
    // Switches background mode off only when it is on; with HideWindow clear the call does
    // nothing.
    d.backgroundModeOff = [](QWidget*) {
        if (settings().HideWindow)
            switchBackgroundMode();
    };

    audio::AudioHooks& a = audio::audioHooks();
    a.restorePanel = [p] { p->showNormal(); };
    // Reads the global store when called, so the defaults follow the settings as they are at that
    // moment.
    a.applyFormatDefaults = [] { applyFormatDefaults(settingsStore()); };

    RecordingsShell& shell = recordingsShell();
    shell.resetPlayButton = [p] { p->refreshButtons(); };
    shell.redrawPanel = [p] { p->update(); };
}

} // namespace recorder
