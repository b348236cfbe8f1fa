/*
 * Holds the single shared StartupFacts instance and fills its version facts from the running
 * system.
 */
#include "recorder/core/startupfacts.h"

#include <QSysInfo>

#include <unistd.h>

namespace recorder {

StartupFacts& facts() {
    // A function-local static, made on the first call, so every caller gets the same instance.
    static StartupFacts instance;
    return instance;
}

void detectSystemVersion(StartupFacts& f) {
    f.IsVistaOrLater = true;
    f.IsWindows8 = false;
    f.WindowsVersionText =
        QStringLiteral("System Version: %1 (%2 %3)")
            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    f.IsAdmin = geteuid() == 0;
}

} // namespace recorder
