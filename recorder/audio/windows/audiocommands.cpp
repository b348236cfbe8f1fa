/*
 * Runs the settings dialog's audio commands: the audio test dialog, the driver dialog behind its
 * checks, the level meter toggle and the speaker test. The test dialog can ask for the driver
 * dialog, and that dialog runs only after the test dialog has closed and been destroyed.
 */
#include "recorder/audio/windows/audiocommands.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "recorder/audio/audiohost.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/devicechecks.h"
#include "recorder/audio/windows/audiotestdlg.h"
#include "recorder/audio/windows/detailsdlg.h"
#include "recorder/audio/windows/uaddlg.h"
#include "recorder/core/formats.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"

namespace recorder::audio {

namespace {

void runDriverDialog(QWidget* parent, AudioHost& host) {
    UADDlg dialog(host, parent);
    dialog.exec();
}

} // namespace

void openAudioTestDialog(QWidget* parent, AudioHost& host) {
    bool driverWanted = false;
    {
        // The block ends the dialog's life, so its destructor releases the test graph before the
        // driver dialog opens; driverDialogWanted is read while the dialog still exists.
        AudioTestDlg dialog(host, parent);
        dialog.exec();
        driverWanted = dialog.driverDialogWanted();
    }
    if (driverWanted)
        runDriverDialog(parent, host);
}

bool runDriverCommand(QWidget* parent, AudioHost& host) {
    const SettingsStore& store = settingsStore();
    const Settings& s = store.record;
    // The three checks run in order, and each stops at its own message; with AudioGopher already
    // set, the format check is skipped.
    if (s.HideWindow) {
        platform::messageBox(QStringLiteral(
            "Not available in Background mode. Please disable the Background mode."));
        return false;
    }
    if (!s.AudioGopher && !isFormat(s.Protocol, Format::Mpeg2)) {
        platform::messageBox(QStringLiteral("Only MPEG-2 can be used with Universal Audio Driver"));
        return false;
    }
    if (store.RecordingFolderAnsi.isEmpty()) {
        platform::messageBox(QStringLiteral("Recordings folder name %1 cannot be used. Rename this "
                                            "folder using ASCII (Roman) characters")
                                 .arg(s.RecordingFolder));
        return false;
    }
    runDriverDialog(parent, host);
    // Rebuilt whether or not anything changed, so the check mark follows AudioGopher.
    if (SettingsDialogLink* dialog = host.settingsDialog())
        dialog->rebuildMenu();
    return true;
}

void runBarGraphCommand() {
    const QString title =
        QString::fromLatin1(titles::kLevelMeter.data(), qsizetype(titles::kLevelMeter.size()));
    // With no level meter window, the program is started; with one, the user is asked and the
    // window is closed by a message.
    if (!platform::findWindow(title)) {
        // Nothing waits for its window.
        updateLevelProgram(1, nullptr, [] {});
        return;
    }
    if (platform::messageBox(QStringLiteral("Disabling Tuldra. Are you sure?"),
                             platform::MB_YESNO) == platform::IDYES)
        platform::sendMessage(title, platform::WM_CLOSE, 0, 0);
}

void runTestSpeakersCommand() {
    if (!facts().IsVistaOrLater) {
        platform::messageBox(
            QStringLiteral("This test can only be performed on Vista or Windows 7 computers"));
        return;
    }
    platform::messageBox(QStringLiteral("This checks if your speakers are set to Stereo/Mono, "
                                        "44100 or 48000 sample rate.\n\nClick OK to continue"));
    startSpeakerTest();
}

} // namespace recorder::audio
