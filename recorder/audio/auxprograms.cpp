/*
 * Starts and steers the outside audio programs, each found by the window title in its
 * outside-program entry. A start that must wait hands the rest to whenWindowShows, so results
 * arrive in callbacks tied to a context object; openDriverProgramAndWait turns that callback form
 * into a waiting call. Settings and audio state decide whether a program is wanted.
 * followPanelWithDriverWindow keeps a shown flag in audio state so that it acts only when the
 * panel's visibility changes.
 */
#include "recorder/audio/auxprograms.h"

#include "platform/bus/windowbus.h"
#include "platform/bus/windowwait.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "recorder/core/audiostate.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"

namespace recorder {

namespace {

// The size is passed explicitly, so the view needs no terminator.
QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString titleOf(OutsideProgramId id) {
    return text(outsideProgram(id).title);
}

// Failures are traced and returned here; whether the user hears of them is the caller's choice.
platform::StartResult start(OutsideProgramId id, platform::ShowCommand show) {
    const OutsideProgram& p = outsideProgram(id);
    const platform::StartResult r =
        platform::startProgram(text(p.file), platform::splitArgumentLine(text(p.arguments)), show);
    if (!r.started)
        DebugTrace(QStringLiteral("Cannot start %1: %2").arg(text(p.file), r.error));
    return r;
}

// How long a started program gets to show its window.
constexpr int kSilenceWaitMs = 20000;
constexpr int kDriverWaitMs = 20000;
constexpr int kLevelMeterWaitMs = 15000;

} // namespace

void startSilenceProgram(QObject* context) {
    // Runs only on Vista-or-later systems with Spekto set, and starts no second copy while a
    // window with the title exists.
    if (!facts().IsVistaOrLater || settings().Spekto == 0)
        return;
    const QString title = titleOf(OutsideProgramId::Silence);
    if (platform::findWindow(title))
        return;
    const auto notShown = [] {
        platform::messageBox(QStringLiteral("File Hushel.exe could not be found or open"));
    };
    // A program that cannot be started has no window to wait for.
    if (!start(OutsideProgramId::Silence, platform::ShowCommand::Hidden).started) {
        notShown();
        return;
    }
    // The message also shows when the window has not come within 20 s. A window that does come
    // needs nothing further.
    platform::whenWindowShows(title, kSilenceWaitMs, context, [notShown](bool there) {
        if (!there)
            notShown();
    });
}

void openDriverProgram(QObject* context, std::function<void(bool opened)> done) {
    const QString title = titleOf(OutsideProgramId::AudioDriver);
    // One callback serves all three paths (window already there, start failed, wait ended), so
    // done runs once on each. Success shows the window normally and then applies the topmost
    // setting.
    const auto opened = [title, done](bool shown) {
        if (!shown) {
            platform::messageBox(QStringLiteral(
                "Cannot open program Sonvex.exe. Cannot setup Universal Audio Driver."));
            done(false);
            return;
        }
        platform::postMessage(title, platform::WM_SHOWWINDOW, platform::SW_SHOWNORMAL, 0);
        applyDriverTopmost();
        done(true);
    };
    if (platform::findWindow(title)) {
        opened(true);
        return;
    }
    if (!start(OutsideProgramId::AudioDriver, platform::ShowCommand::Normal).started) {
        opened(false);
        return;
    }
    platform::whenWindowShows(title, kDriverWaitMs, context, opened);
}

int openDriverProgramAndWait() {
    bool result = false;
    platform::waitHere([&](QObject* context, std::function<void()> finished) {
        // result is captured by reference and read after waitHere returns, so this depends on
        // waitHere not returning before finished has run.
        openDriverProgram(context, [&result, finished](bool opened) {
            result = opened;
            finished();
        });
    });
    return result ? 1 : 0;
}

void applyDriverTopmost() {
    const QString title = titleOf(OutsideProgramId::AudioDriver);
    if (!settings().AudioGopher || !platform::findWindow(title))
        return;
    // Sends -1 when OnTop is set and -2 otherwise; nothing is sent while AudioGopher is off or the
    // window is missing.
    platform::postMessage(title, platform::WM_SETZORDER, settings().OnTop ? -1 : -2, 0);
}

void updateLevelProgram(int force, QObject* context, std::function<void()> done) {
    const QString title = titleOf(OutsideProgramId::LevelMeter);
    const bool present = platform::findWindow(title);
    const SettingsStore& store = settingsStore();
    // With force 0, WaveInMode off and the driver or automatic set-up on, the level program is
    // closed rather than started. Example: AudioGopher 1 with WaveInMode 0 closes it, while
    // WaveInMode 1 keeps it or starts it.
    if (force == 0 && !store.WaveInMode && (store.record.AudioGopher || store.record.Spekto)) {
        if (present)
            platform::postMessage(title, platform::WM_CLOSE, 0, 0);
        done();
        return;
    }
    // An existing window or a failed start finishes at once; only a fresh start waits.
    if (present || !start(OutsideProgramId::LevelMeter, platform::ShowCommand::Normal).started) {
        done();
        return;
    }
    // Whether or not the window comes, there is nothing more to do.
    platform::whenWindowShows(title, kLevelMeterWaitMs, context, [done](bool) { done(); });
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
    // Acts only when visibility differs from DriverWindowShown. The flag flips even when the
    // window is absent, so a window that appears later is not moved until the next change.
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

void startAudioProgramsAtStartup(QObject* context, std::function<void()> done) {
    // The driver's success or failure is ignored here: done runs once either way, after the level
    // program has been handled.
    updateLevelProgram(0, context, [context, done] {
        const Settings& s = settings();
        if (s.AudioGopher && s.Spekto == 0)
            openDriverProgram(context, [done](bool) { done(); });
        else
            done();
    });
}

} // namespace recorder
