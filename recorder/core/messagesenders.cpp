/*
 * Sends messages to the peer programs by window title and starts the scheduler and the theme
 * switcher. sendToPeer and postToPeer look the title up first, so every wrapper built on them
 * returns false without sending when the peer's window is absent. Scheduler and switcher command
 * lines are built as text and split into arguments before startProgram. startThemeSwitcher closes
 * a running switcher and waits for its window to go before starting a new one, reporting through
 * `done`. In a session where the switcher has no work, both theme calls only leave a desktop note.
 */
#include "recorder/core/messagesenders.h"

#include "platform/bus/windowbus.h"
#include "platform/bus/windowwait.h"
#include "platform/capture/capturebackend.h"
#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "recorder/core/desktopnotes.h"
#include "recorder/core/messages.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"

namespace recorder {
namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString programFile(OutsideProgramId id) {
    return text(outsideProgram(id).file);
}

platform::ShowCommand showCommand(StartWindow window) {
    switch (window) {
    case StartWindow::Minimized:
        return platform::ShowCommand::Minimized;
    case StartWindow::Hidden:
        return platform::ShowCommand::Hidden;
    default:
        return platform::ShowCommand::Normal;
    }
}

// How long a closed theme switcher may take to give up its title.
constexpr int kSwitcherCloseWaitMs = 2000;

} // namespace

bool sendToPeer(const QString& title, platform::MessageId message, qint64 wParam, qint64 lParam,
                qint64* result) {
    if (!platform::findWindow(title))
        return false;
    bool delivered = false;
    // `delivered` alone decides the return value; the answer is written to `result` even when
    // delivery failed.
    const qint64 answer = platform::sendMessage(title, message, wParam, lParam, &delivered);
    if (result)
        *result = answer;
    return delivered;
}

bool postToPeer(const QString& title, platform::MessageId message, qint64 wParam, qint64 lParam) {
    if (!platform::findWindow(title))
        return false;
    // A post only queues the message, so true does not mean the peer has handled it.
    return platform::postMessage(title, message, wParam, lParam);
}

bool askCaptureProcessToEnd() {
    return postToPeer(text(titles::kCaptureProcess), messages().ScreenCaptureMessage, 100, 0);
}

bool sendCaptureProcessCommand(int command) {
    return sendToPeer(text(titles::kCaptureProcess), messages().ScreenCaptureMessage, command, 500);
}

bool sendPacketReadyEnd() {
    return postToPeer(text(titles::kCaptureProcess), messages().PacketReady, 100, 0);
}

bool tellScreenRestorer(qint64 wParam, qint64 lParam) {
    return postToPeer(text(titles::kScreenRestorer), messages().ScreenCaptureMessage, wParam,
                      lParam);
}

bool resetLevelMeter() {
    return sendToPeer(text(titles::kPanel), messages().UpdateTarvo, 0, 0);
}

bool tellLevelMeterVolume(int volume) {
    return postToPeer(text(titles::kLevelMeter), messages().TarvoMessage, 5, volume);
}

void startSchedulerAtStartup() {
    // Starts only when the setting is 1 and no scheduler window is open, so a running scheduler is
    // not started again here.
    if (settings().Scheduler != 1 || platform::findWindow(text(titles::kScheduler)))
        return;
    const OutsideProgram& scheduler = outsideProgram(OutsideProgramId::Scheduler);
    const platform::StartResult started =
        platform::startProgram(programFile(scheduler.id), {}, showCommand(scheduler.window));
    if (started.code() <= 32)
        platform::messageBox(QStringLiteral("Cannot open the scheduler (file schedule.exe)"));
}

QString schedulerArgumentLine(const QString& title, const QString& name, const QString& position,
                              int protocol, const QString& duration, const QString& dataFolder) {
    // For example title "T", name "N", position "0,0,640,480", protocol 7, duration "60" and
    // folder "D" give -w "T" -file "N" -pos "0,0,640,480" -fmt 7 -dur "60" -dir "D".
    return QStringLiteral("-w \"%1\" -file \"%2\" -pos \"%3\" -fmt %4 -dur \"%5\" -dir \"%6\"")
        .arg(title, name, position, QString::number(protocol), duration, dataFolder);
}

void openSchedulerNow(const QString& nameBoxText) {
    const QString schedulerTitle = text(titles::kScheduler);
    // A scheduler already open is only restored; the requested file and position stay unchanged.
    if (platform::findWindow(schedulerTitle)) {
        platform::sendMessage(schedulerTitle, platform::WM_SHOWWINDOW, platform::SW_RESTORE, 0);
        return;
    }
    StartupFacts& f = facts();
    const Settings& s = settings();
    f.RequestedFile = nameBoxText.isEmpty() ? QStringLiteral("PLQap") : nameBoxText;
    // The position is the capture rectangle from the settings, e.g. 0,0,640,480, in the form
    // parsePositionText reads.
    f.RequestedPosition =
        QStringLiteral("%1,%2,%3,%4").arg(s.xTop).arg(s.yTop).arg(s.xBottom).arg(s.yBottom);
    const SettingsStore& store = settingsStore();
    const QString line =
        schedulerArgumentLine(f.MainWindowTitle, f.RequestedFile, f.RequestedPosition, s.Protocol,
                              store.MaxFileTimeText, store.DataFolder);
    // The scheduler is an 8-bit program: it gets what the character set can carry.
    const QStringList arguments =
        platform::splitArgumentLine(platform::fromAnsi(platform::toAnsi(line)));
    const platform::StartResult started = platform::startProgram(
        programFile(OutsideProgramId::Scheduler), arguments, platform::ShowCommand::Normal);
    if (!started.started)
        DebugTrace(QStringLiteral("Cannot start the scheduler: %1").arg(started.error));
}

bool themeSwitcherHasWork() {
    // Only a Wayland session counts as having no work.
    return platform::capture::currentSessionKind() != platform::capture::SessionKind::Wayland;
}

QString themeSwitcherArgumentLine(ThemeJob job) {
    // Job BackgroundModeCheck adds " -enab 1", e.g. -w "T" -enab 1; any other job gives only the
    // title part.
    QString line = QStringLiteral("-w \"%1\"").arg(facts().MainWindowTitle);
    if (job == ThemeJob::BackgroundModeCheck)
        line += QStringLiteral(" -enab 1");
    return line;
}

namespace {

// Starts the switcher for `job`; a failed start shows the job's message.
bool launchThemeSwitcher(ThemeJob job) {
    const OutsideProgram& program = outsideProgram(OutsideProgramId::ThemeSwitcher);
    const platform::StartResult started = platform::startProgram(
        programFile(program.id), platform::splitArgumentLine(themeSwitcherArgumentLine(job)),
        showCommand(program.window));
    if (started.started)
        return true;
    // Any job but BasicTheme gets the background-mode message.
    platform::messageBox(job == ThemeJob::BasicTheme
                             ? QStringLiteral("Cannot setup Windows Basic theme. Try to manually "
                                              "change your Windows theme to Windows Basic.")
                             : QStringLiteral("In order ro run the Background mode you need to "
                                              "select a Aero theme. Right click the desktop then "
                                              "click Personalize."));
    return false;
}

} // namespace

void startThemeSwitcher(ThemeJob job, QObject* context, std::function<void(bool started)> done) {
    // Each path calls `done` exactly once: before returning here or when no switcher runs,
    // otherwise from the wait's callback.
    if (!themeSwitcherHasWork()) {
        desktopNotes().sayOnce(DesktopLack::ThemeSwitch, themeSwitchNote());
        done(false);
        return;
    }
    const QString switcher = text(titles::kThemeSwitcher);
    if (!platform::findWindow(switcher)) {
        done(launchThemeSwitcher(job));
        return;
    }
    // The close is sent first and the wait's result is ignored, so the new switcher starts even if
    // the old window has not gone within 2 s.
    platform::sendMessage(switcher, platform::WM_CLOSE, 0, 0);
    // The new switcher takes the same title.
    platform::whenWindowGone(switcher, kSwitcherCloseWaitMs, context,
                             [job, done](bool) { done(launchThemeSwitcher(job)); });
}

void restoreNormalTheme() {
    if (!themeSwitcherHasWork()) {
        desktopNotes().sayOnce(DesktopLack::ThemeSwitch, themeSwitchNote());
        return;
    }
    const QString switcher = text(titles::kThemeSwitcher);
    // Without a running switcher there is nothing to close, so the user is asked to change the
    // theme by hand.
    if (!platform::findWindow(switcher)) {
        platform::messageBox(QStringLiteral(
            "Cannot reset Windows Basic theme. Try to manually change your Windows theme."));
        return;
    }
    // Only a close is sent; nothing waits for the window to go.
    platform::sendMessage(switcher, platform::WM_CLOSE, 0, 0);
}

} // namespace recorder
