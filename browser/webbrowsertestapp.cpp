/*
 * Runs the program: the working folder becomes the program folder, the data folder is set up, the
 * parameters are parsed, and the dialog runs modally until it closes. InitInstance then returns 0
 * whatever happened.
 */
#include "browser/webbrowsertestapp.h"

#include "browser/datafolder.h"
#include "browser/parameters.h"
#include "browser/webbrowsertestdlg.h"
#include "platform/core/knownfolders.h"

#include <QDir>

namespace browser {

CWebBrowserTestApp::CWebBrowserTestApp(QStringList arguments) : arguments_(std::move(arguments)) {}

int CWebBrowserTestApp::InitInstance() {
    QDir::setCurrent(platform::programFolder());
    const QString folder = recorderAppDataFolder();
    setUpDataFolder(folder);
    const Parameters parameters = parseParameters(arguments_);
    CWebBrowserTestDlg dialog(parameters, browserFiles(folder));
    dialog.exec();
    return 0;
}

} // namespace browser
