/*
 * The launcher's entry point. Standard options are answered before any window system is chosen.
 * Otherwise it builds the application, captions the message boxes and routes them to dialogs. A
 * Launcher for the program folder then runs inside the event loop until its first tick or a close
 * request ends it.
 */
#include "launcher/launcher.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"

#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/desktop/dialogmessagebox.h"

#include <QApplication>

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "PLQ",
        "the launcher: checks the settings template in the program folder and starts the recorder",
        "usage: PLQ\n"
        "  (no switches: it starts PelloraVideo from its own folder and ends)"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    QApplication app(argc, argv);
    // The launcher never shows a window of its own except its messages.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setMessageCaption(QString::fromLatin1(launcher::kCaption));
    platform::installDialogMessageBox();
    // The Launcher must live through app.exec(), because its timer and window handler are served
    // inside the loop.
    launcher::Launcher frame(platform::programFolder());
    frame.start();
    return app.exec();
}
