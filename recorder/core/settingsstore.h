#pragma once
// Finds or creates Settings.ini, reads it into the settings record, writes the
// whole record back after every change and resets it on request; also the few
// values the recorder keeps in the registry. Use from the user-interface
// thread only.

#include "recorder/core/settings.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace recorder {

class SettingsStore {
public:
    Settings record; // the process-wide settings

    // Files and folders.
    QString DataFolder;             // per-user data folder (program folder in thumb-drive mode)
    QString SettingsPath;           // DataFolder + "/Settings.ini"
    QString RecorderAppDataFolder;  // application data + "/Vantor"
    QString ProgramFilesFolder;     // where other products of the maker are installed
    QString StillFolder;            // RecordingFolder + "/Still"
    QByteArray RecordingFolderAnsi; // narrow copy; empty when not representable
    QString ConverterFolder;        // converter product's folder (registry)
    QByteArray ConverterFolderAnsi;
    QString RegistryBuffer; // last string read by readRegistryString

    // Derived by every load.
    int MonitorCount = 1;
    QString MaxFileTimeText; // "hh:mm:ss", empty when unlimited
    qint64 MaxFileBytes = 0; // MaxFileSize in bytes (set by its users)
    bool DvdActive = false;
    bool ResizeActive = false;
    int ResizeWidth = 0;
    int ResizeHeight = 0;
    bool WaveInMode = false;

    // 1 on success, 0 when the data folder could not be created.
    int locateSettings();
    // 1 on success. Ends the process when the file cannot be opened.
    int loadSettings();
    // 1 on success, 0 (after its message) when the file cannot be written.
    int saveSettings();
    // A new recording folder (one the user chose): its still-picture folder
    // and narrow copy follow, and the settings are saved. 1 when saved.
    int setRecordingFolder(const QString& folder);
    // The reset command: the initial settings file copied over Settings.ini
    // after the user's yes. True when the user went ahead: the caller then
    // closes the program.
    bool restoreInitialSettings();

    int applyPlayerAcceleration();
    int setHardwareAcceleration(bool off);
    int readConverterFolder();
    int readConverterPath();
    // Reads a string value into RegistryBuffer (empty when absent); true when found.
    bool readRegistryString(bool localMachine, const QString& key, const QString& name);

    // ".\\name" in the program folder.
    static QString programFile(const QString& name);

private:
    void deriveAfterLoad();
    void setUpRecordingFolder();
    void prepareRecordingFolder(); // StillFolder, its marker file, RecordingFolderAnsi
    void checkNewDrive();
};

SettingsStore& settingsStore();
inline Settings& settings() {
    return settingsStore().record;
}

// Copies without overwriting; 0 on success, otherwise an errno value (EEXIST
// when the target exists).
int copyFileNoOverwrite(const QString& from, const QString& to);
// Copies over an existing file; true on success.
bool copyFileOverwrite(const QString& from, const QString& to);

} // namespace recorder
