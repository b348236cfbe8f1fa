/*
 * Gives each settings test fresh copies of the global settings record, startup facts and DVD
 * values, and points the store at a Settings.ini inside the temporary world's data folder. SetUp
 * and TearDown reset the same three globals, so no test sees state left by another. savedValue
 * reads a key back from the file that a save wrote there.
 */
#include "settingsworld.h"

#include "recorder/control/dvdbitrate.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/panel/settingsvalidation.h"

#include <QDir>
#include <QFile>

using namespace recorder;

namespace settingstest {

void SettingsWorld::SetUp() {
    settingsStore() = SettingsStore{};
    facts() = StartupFacts{};
    dvdValues() = DvdValues{};
    // Called after the three globals are reset, so each test starts from the same DVD bitrate
    // state.
    resetDvdBitrateQuestion();
    store.DataFolder = world.dataFolder();
    store.SettingsPath = world.dataFolder() + QStringLiteral("/Settings.ini");
    // mkpath also creates any missing parent folders, and it runs before any save to SettingsPath.
    QDir().mkpath(store.DataFolder);
}

void SettingsWorld::TearDown() {
    settingsStore() = SettingsStore{};
    facts() = StartupFacts{};
    dvdValues() = DvdValues{};
}

QString SettingsWorld::savedValue(const char* key) const {
    const QString text = QString::fromUtf8(testsupport::TempWorld::readFile(store.SettingsPath));
    // Lines are split on CRLF, and the first line that starts with the key gives the rest of that
    // line: with key "Protocol: ", the line "Protocol: 2" yields "2".
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String(key)))
            return line.mid(int(qstrlen(key)));
    return {};
}

ScreenSetup SettingsWorld::oneMonitor() {
    ScreenSetup screen;
    screen.DesktopRect = {0, 0, 1920, 1080};
    screen.PrimaryMonitorRect = screen.DesktopRect;
    screen.MonitorCount = 1;
    return screen;
}

ScreenSetup SettingsWorld::twoMonitors() {
    ScreenSetup screen = oneMonitor();
    screen.SecondMonitorRect = {1920, 0, 3200, 1024};
    screen.MonitorCount = 2;
    return screen;
}

} // namespace settingstest
