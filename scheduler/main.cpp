// schedule: the scheduler program.
//
//   schedule [-w "<recorder title>"] [-file "<name>"] [-pos "l,t,r,b"] [-min]
//            [-fmt <format>] [-dur "hh:mm:ss"] [-dir "<folder of schedule.log>"]

#include "platform/bus/windowbus.h"
#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/processexit.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/desktop/dialogmessagebox.h"
#include "scheduler/schedulerframe.h"

#include <QApplication>

// Answers the standard options before any window system or QApplication exists. It then warns when
// no recorder window is open, builds the parameters and hands control to the frame's event loop.
int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "schedule", "the scheduler: starts recordings at the times of its list (schedule.log)",
        "usage: schedule [-w TITLE] [-file NAME] [-pos \"L,T,R,B\"] [-min] [-fmt N] [-dur "
        "\"hh:mm:ss\"]\n"
        "                [-dir FOLDER]\n"
        "  -w TITLE          the recorder window that started it\n"
        "  -file NAME        recording name offered for a new entry\n"
        "  -pos \"L,T,R,B\"    capture rectangle offered for a new entry\n"
        "  -min              start minimised\n"
        "  -fmt N            recording format offered for a new entry\n"
        "  -dur \"hh:mm:ss\"   duration offered for a new entry\n"
        "  -dir FOLDER       the folder of schedule.log"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    QApplication app(argc, argv);
    // The program does not quit when its last window closes; it ends through frame.endProgram
    // instead.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setMessageCaption(QString::fromLatin1(scheduler::kCaption));
    platform::installDialogMessageBox();

    // Either the fallback title or the recorder's frame title counts as an open recorder. The
    // warning only informs, and startup continues.
    if (!platform::findWindow(QString::fromLatin1(scheduler::kFallbackRecorderTitle)) &&
        !platform::findWindow(QString::fromLatin1(scheduler::kRecorderFrameTitle)))
        platform::messageBox(QStringLiteral(
            "The screen capture program is not open. Scheduled recordings will be canceled."));

    // The program name is dropped. The schedule folder defaults to the recorder's data folder if
    // it exists, else to the program folder.
    scheduler::Parameters parameters = scheduler::parseParameters(app.arguments().mid(1));
    scheduler::completeParameters(parameters, scheduler::recorderDataFolder(),
                                  platform::programFolder());
    // Started minimised (the recorder does so at its start): as "-min".
    const QString show = qEnvironmentVariable("PELLORA_SHOW");
    // Any other value of PELLORA_SHOW, or none at all, leaves minimise as the command line set it.
    if (show == QLatin1String("minimized") || show == QLatin1String("hidden"))
        parameters.minimise = true;

    scheduler::SchedulerFrame frame(std::move(parameters));
    // Closing the editor ends the program at once, with whatever threads run.
    frame.endProgram = [](int code) { platform::endProcess(code); };
    frame.start();
    return app.exec();
}
