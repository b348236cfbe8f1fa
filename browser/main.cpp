// Brisco: the companion browser.
//
//   Brisco [-u <address> -w "<title of the starting program>"]

#include "browser/engineenvironment.h"
#include "browser/webbrowsertestapp.h"
#include "platform/core/messagebox.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/desktop/dialogmessagebox.h"

#include <QApplication>

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Brisco", "the companion browser",
        "usage: Brisco [-u ADDRESS -w TITLE]\n"
        "  -u ADDRESS  open ADDRESS\n"
        "  -w TITLE    the title of the program that started it"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    // Before the application object: the page engine reads these when it starts.
    browser::prepareEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brisco"));
    platform::setMessageCaption(QStringLiteral("Brisco"));
    platform::installDialogMessageBox();
    browser::CWebBrowserTestApp theApp(QCoreApplication::arguments().mid(1));
    return theApp.InitInstance();
}
