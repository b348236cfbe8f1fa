#include "outside/PLQapx/privatesettings.h"

#include "outside/PLQapx/captureargs.h"
#include "platform/core/knownfolders.h"
#include "platform/core/registry.h"
#include "platform/desktop/screens.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace capture {

bool preparePrivateSettings(const CaptureArgs& args, const QString& folder, QString* error) {
    // The data folder is the platform's generic data location, read from the
    // environment each time it is asked for.
    const QString data = folder + QStringLiteral("/data");
    if (!QDir().mkpath(data)) {
        *error = QStringLiteral("cannot make the private folder %1").arg(data);
        return false;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    platform::Registry::setHiveFile(platform::Hive::CurrentUser,
                                    folder + QStringLiteral("/HKEY_CURRENT_USER.reg"));

    // The shipped template and the outside programs live beside this program.
    const QString programs = QCoreApplication::applicationDirPath();
    platform::setProgramFolder(programs);
    recorder::StartupFacts& f = recorder::facts();
    f.ProgramFolder = programs;
    f.Monitors = platform::monitorCount();

    recorder::SettingsStore& store = recorder::settingsStore();
    if (!store.locateSettings()) {
        *error = QStringLiteral("cannot make the settings file in %1").arg(data);
        return false;
    }
    applyToSettings(args, store.record);
    // The recorder's side files (the still-picture folder and its marker) stay
    // in the private folder; the recording's own folder is left as it is.
    store.record.RecordingFolder = folder;
    if (!store.saveSettings()) {
        *error = QStringLiteral("cannot write %1").arg(store.SettingsPath);
        return false;
    }
    return true;
}

} // namespace capture
