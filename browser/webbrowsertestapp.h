#pragma once
// The browser program: prepares its folders, reads its parameters and runs
// its one window; the program ends with the window.

#include <QStringList>

namespace browser {

class CWebBrowserTestApp {
public:
    // `arguments` without the program name.
    explicit CWebBrowserTestApp(QStringList arguments);

    // Makes the program folder the working folder, sets up the data folder,
    // runs the window modally and returns the exit code (0).
    int InitInstance();

private:
    QStringList arguments_;
};

} // namespace browser
