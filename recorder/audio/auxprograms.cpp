#include "recorder/audio/auxprograms.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "platform/core/pumpwait.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/core/audiostate.h"

namespace recorder {

namespace {

QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString titleOf(OutsideProgramId id) {
    return text(outsideProgram(id).title);
}

platform::StartResult start(OutsideProgramId id, platform::ShowCommand show) {
    const OutsideProgram& p = outsideProgram(id);
    const platform::StartResult r =
        platform::startProgram(text(p.file), platform::splitArgumentLine(text(p.arguments)), show);
    if (!r.started)
        DebugTrace(QStringLiteral("Cannot start %1: %2").arg(text(p.file), r.error));
    return r;
}

} // namespace

void startSilenceProgram() {
    if (!facts().IsVistaOrLater || settings().Spekto == 0)
        return;
    const QString title = titleOf(OutsideProgramId::Silence);
    if (platform::findWindow(title))
        return;
    // A program that cannot be started has no window to wait for.
    const bool started = start(OutsideProgramId::Silence, platform::ShowCommand::Hidden).started;
    // Looked for ten times a second, for twenty seconds.
    for (int look = 0; started && look < 200; ++look) {
        platform::pumpWait(100);
        if (platform::findWindow(title))
            return;
    }
    platform::messageBox(QStringLiteral("File Hushel.exe could not be found or open"));
}

int openDriverProgram() {
    const QString title = titleOf(OutsideProgramId::AudioDriver);
    if (!platform::findWindow(title)) {
        const bool started =
            start(OutsideProgramId::AudioDriver, platform::ShowCommand::Normal).started;
        int waits = 0;
        while (!platform::findWindow(title)) {
            if (waits == 20 || !started) {
                platform::messageBox(QStringLiteral(
                    "Cannot open program Sonvex.exe. Cannot setup Universal Audio Driver."));
                return 0;
            }
            platform::pumpWait(1000);
            ++waits;
        }
    }
    platform::postMessage(title, platform::WM_SHOWWINDOW, platform::SW_SHOWNORMAL, 0);
    applyDriverTopmost();
    return 1;
}

void applyDriverTopmost() {
    const QString title = titleOf(OutsideProgramId::AudioDriver);
    if (!settings().AudioGopher || !platform::findWindow(title))
        return;
    platform::postMessage(title, platform::WM_SETZORDER, settings().OnTop ? -1 : -2, 0);
}

void updateLevelProgram(int force) {
    const QString title = titleOf(OutsideProgramId::LevelMeter);
    const bool present = platform::findWindow(title);
    const SettingsStore& store = settingsStore();
    if (force == 0 && !store.WaveInMode && (store.record.AudioGopher || store.record.Spekto)) {
        if (present)
            platform::postMessage(title, platform::WM_CLOSE, 0, 0);
        return;
    }
    if (present)
        return;
    const bool started = start(OutsideProgramId::LevelMeter, platform::ShowCommand::Normal).started;
    for (int look = 0; started && look < 15; ++look) {
        if (platform::findWindow(title))
            return;
        platform::pumpWait(1000);
    }
}

void openSoundSettings() {
    platform::startProgram(QStringLiteral("sound"), {});
}

void startSpeakerTest() {
    start(OutsideProgramId::SpeakerTest, platform::ShowCommand::Normal);
}

void followPanelWithDriverWindow(bool panelVisible) {
    AudioState& state = audioState();
    const QString title = titleOf(OutsideProgramId::AudioDriver);
    if (panelVisible && !state.DriverWindowShown) {
        if (platform::findWindow(title))
            platform::postMessage(title, platform::WM_SHOWWINDOW, platform::SW_RESTORE, 0);
        state.DriverWindowShown = true;
    } else if (!panelVisible && state.DriverWindowShown) {
        if (platform::findWindow(title))
            platform::postMessage(title, platform::WM_SHOWWINDOW, platform::SW_MINIMIZE, 0);
        state.DriverWindowShown = false;
    }
}

void startAudioProgramsAtStartup() {
    updateLevelProgram(0);
    const Settings& s = settings();
    if (s.AudioGopher && s.Spekto == 0)
        openDriverProgram();
}

} // namespace recorder
