/*
 * Runs the panel's fixed step sequences through optional hooks. call skips an empty hook, and ask
 * counts an empty predicate as false, so a missing hook neither acts nor blocks. runCloseOperation
 * orders the shutdown, playLastRecording tries its fall-backs in turn, and firstTickChoice decides
 * between the welcome dialogs and the theme switcher.
 */
#include "recorder/panel/panelactions.h"

#include <QFileInfo>

namespace recorder {
namespace {

template <typename F, typename... A> void call(const F& f, A&&... args) {
    if (f)
        f(std::forward<A>(args)...);
}

template <typename F> bool ask(const F& f) {
    return f && f();
}

} // namespace

bool runCloseOperation(CloseState& state, const CloseSteps& steps) {
    // Once Exiting is set, every later request returns false without running any step.
    if (state.Exiting)
        return false;
    call(steps.closeRecordStopWindow);
    // The first close during a recording is refused with a message. A second one, with
    // ExitRequested already set, goes ahead.
    if (ask(steps.recording) && !state.ExitRequested) {
        call(steps.message, QStringLiteral("Recording is active. Please stop recording."));
        state.ExitRequested = true;
        return false;
    }
    state.Exiting = true;
    if (ask(steps.hiddenCapturedWindow))
        call(steps.toggleCapturedWindow);
    // steps is captured by value because rest may run after this function has returned, once the
    // capture process has ended.
    const auto rest = [steps] {
        call(steps.closeLevelMeter);
        // Recording is asked again when rest actually runs, since that may be later.
        if (ask(steps.recording))
            call(steps.stopRecordingGraph);
        call(steps.closeHelpers);
        call(steps.closeScheduler);
        call(steps.unregisterFilters);
        call(steps.endProcess);
    };
    if (ask(steps.captureProcessRunning) && steps.endCaptureProcess)
        steps.endCaptureProcess(rest);
    else
        rest();
    return true;
}

PlayOutcome playLastRecording(const PlaySteps& steps) {
    // A missing protocol hook counts as 1, so an active recording refuses the play. Protocol 0
    // allows playing while recording.
    const int protocol = steps.protocol ? steps.protocol() : 1;
    if (ask(steps.recording) && protocol != 0)
        return PlayOutcome::Refused;
    const QString last = steps.lastRecording ? steps.lastRecording() : QString();
    if (last.isEmpty()) {
        call(steps.openRecordingsList);
        return PlayOutcome::ListOpened;
    }
    // The fall-backs come in order: the desktop's player, then the fall-back player, which is
    // tried only with a non-empty path, then the folder, which is opened even when its path is
    // empty.
    if (steps.openDocument && steps.openDocument(last))
        return PlayOutcome::Opened;
    const QString player = steps.playerProgram ? steps.playerProgram() : QString();
    if (steps.runPlayer && !player.isEmpty() && steps.runPlayer(player, last))
        return PlayOutcome::PlayerStarted;
    const QString folder = steps.recordingFolder ? steps.recordingFolder() : QString();
    if (steps.openFolder && steps.openFolder(folder))
        return PlayOutcome::FolderOpened;
    return PlayOutcome::Failed;
}

std::optional<QString> firstDroppedFile(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

QString droppedFileStatus(const QString& path) {
    return QStringLiteral("Play: %1").arg(QFileInfo(path).fileName());
}

FirstTickChoice firstTickChoice(const FirstTickFacts& f) {
    FirstTickChoice c;
    // Background mode never shows a welcome dialog; at most it starts the check job.
    if (f.backgroundMode) {
        if (f.isVistaOrLater && !f.isWindows8)
            c.themeSwitcher = ThemeJob::BackgroundModeCheck;
        return c;
    }
    const bool switcherPossible = f.isVistaOrLater && !f.isWindows8;
    // For example, isVistaOrLater, basicTheme 2, showStart, no welcome yet and not isWindows8 give
    // the welcome dialog plus the BasicTheme job.
    if (f.isVistaOrLater && f.basicTheme == 2 && f.showStart && !f.welcomeShown) {
        c.welcome = true;
        if (switcherPossible)
            c.themeSwitcher = ThemeJob::BasicTheme;
    } else if (!f.showStart || (f.basicTheme != 0 && !f.isWindows8) || f.welcomeShown) {
        if (f.isVistaOrLater && f.basicTheme == 2) {
            if (switcherPossible)
                c.themeSwitcher = ThemeJob::BasicTheme;
        } else if (f.showStart && !f.welcomeShown) {
            c.welcome = true;
        }
    } else {
        c.otherWelcome = true;
    }
    return c;
}

} // namespace recorder
