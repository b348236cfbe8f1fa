#pragma once
// `RecorderAppDataFolder`: the per-user application data folder plus
// "Vantor", where the browser keeps its two files.

#include <QString>

namespace browser {

struct BrowserFiles {
    QString settingsPath; // "settings_br.ini"
    QString linksPath;    // "websites.txt"
};

// The folder's path (it may not exist yet).
QString recorderAppDataFolder();

// Creates the folder (an existing one is fine); "Cannot setup Vantor folder
// %s" when it cannot be had. The program goes on either way.
bool setUpDataFolder(const QString& folder);

BrowserFiles browserFiles(const QString& folder);

} // namespace browser
