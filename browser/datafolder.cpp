/*
 * Finds, creates and lays out the browser's data folder: the generic per-user data location plus a
 * fixed subfolder, holding the settings and links files whose paths browserFiles joins onto it.
 * setUpDataFolder only reports a failure and never stops the program.
 */
#include "browser/datafolder.h"

#include "browser/browsersettings.h"
#include "browser/savedlinks.h"
#include "platform/core/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace browser {

QString recorderAppDataFolder() {
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(appData) + QStringLiteral("/Vantor");
}

bool setUpDataFolder(const QString& folder) {
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    platform::messageBox(QStringLiteral("Cannot setup Vantor folder %1").arg(folder));
    return false;
}

BrowserFiles browserFiles(const QString& folder) {
    return {folder + u'/' + QLatin1String(kSettingsFileName),
            folder + u'/' + QLatin1String(kLinksFileName)};
}

} // namespace browser
