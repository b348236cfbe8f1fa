/*
 * Finds, loads, normalises and saves the recorder's settings file and writes a few registry
 * values, all through the single SettingsStore that settingsStore() returns. locateSettings picks
 * the data folder and copies the program's Settings.ini there without overwriting. It then calls
 * loadSettings, which parses the file into record and runs deriveAfterLoad and
 * setUpRecordingFolder; the latter can save. Each save rewrites the whole file from record. File
 * copies use copyFile on raw descriptors and report errno, so callers can tell an existing target
 * from a failure.
 */
#include "recorder/core/settingsstore.h"

#include "platform/core/codepage.h"
#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/processexit.h"
#include "platform/core/registry.h"
#include "recorder/core/formats.h"
#include "recorder/core/settingsformat.h"
#include "recorder/core/startupfacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace recorder {
namespace {

// Owns a file descriptor.
class Fd {
public:
    // Closes its descriptor when it goes; release() hands it over so the caller can check close()
    // itself.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Loops because write may take only part of the data; an interrupted call is retried, and any
// other error gives false.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Returns 0 or an errno value. Without overwrite, O_EXCL makes an existing target fail with EEXIST
// and leaves it untouched; a new target gets mode 0644.
int copyFile(const QString& from, const QString& to, bool overwrite) {
    Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    Fd out(::open(QFile::encodeName(to).constData(), flags, 0644));
    if (out.get() < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer, static_cast<size_t>(n))) {
            // A failed write removes the partial target and reports EIO when errno holds nothing.
            const int error = errno ? errno : EIO;
            ::unlink(QFile::encodeName(to).constData());
            return error;
        }
    }
    // Closed here so that a failing close is reported too.
    if (::close(out.release()) != 0)
        return errno;
    return 0;
}

// Leading path components of `path`, as many as `reference` has.
QString leadingComponents(const QString& path, const QString& reference) {
    // A path of "/media/A/Videos" against the reference "/media/B" keeps 2 components: "/media/A".
    // An empty path gives "/".
    const int wanted = static_cast<int>(reference.split(u'/', Qt::SkipEmptyParts).size());
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return u'/' + parts.mid(0, wanted).join(u'/');
}

constexpr char kPlayerVideoSettings[] =
    "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings";

// One DWORD for acceleration off and one for on; bit 0 of VideoAccel picks which.
struct PlayerValue {
    const char* name;
    std::uint32_t off;
    std::uint32_t on;
};
constexpr PlayerValue kPlayerValues[] = {
    {"DontUseFrameInterpolation", 1, 0},
    {"DVDUsePowerMngmnt", 1, 1},
    {"DVDUseSWDecoder", 0, 1},
    {"DVDUseVMR", 0, 1},
    {"DVDUseVMRFSMS", 0, 1},
    {"DVDUseVMROverlay", 0, 1},
    {"EnableDXVA_WMV", 0, 0},
    {"IgnoreAVSync", 0, 0},
    {"PerformanceSettings", 1, 2},
    {"UseFullScrMS", 1, 0},
    {"UseRGB", 0, 1},
    {"UseUseRendererPri", 1, 1},
    {"UseVMR", 1, 1},
    {"UseVMRFullScreenCntr", 1, 1},
    {"UseVMROverlay", 0, 1},
    {"UseYUV", 1, 1},
};

} // namespace

SettingsStore& settingsStore() {
    static SettingsStore store;
    return store;
}

// Gives the errno-style code, so EEXIST can be taken as "already there".
int copyFileNoOverwrite(const QString& from, const QString& to) {
    return copyFile(from, to, false);
}

bool copyFileOverwrite(const QString& from, const QString& to) {
    return copyFile(from, to, true) == 0;
}

QString SettingsStore::programFile(const QString& name) {
    return facts().ProgramFolder + u'/' + name;
}

// In thumb-drive mode the settings sit beside the program, and 1 is returned without loading them
// here. Otherwise a copy is made only when none exists, so a user's settings are never
// overwritten. Returns 0 only when the AppData folder cannot be made.
int SettingsStore::locateSettings() {
    StartupFacts& f = facts();
    if (f.ThumbDriveMode) {
        DataFolder = f.ProgramFolder;
        SettingsPath = DataFolder + QStringLiteral("/Settings.ini");
        return 1;
    }
    const QString appData = platform::appDataFolder();
    if (appData.isEmpty()) {
        platform::messageBox(QStringLiteral("Error creating AppData folder. Cannot continue."));
        platform::endProcess(0);
    }
    const QString folder = appData + QStringLiteral("/Pellora Video Capture 7");
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        platform::messageBox(QStringLiteral("Cannot setup settings file %1")
                                 .arg(folder + QStringLiteral("/Settings.ini")));
        return 0;
    }
    DataFolder = folder;
    SettingsPath = DataFolder + QStringLiteral("/Settings.ini");

    const int error =
        copyFileNoOverwrite(programFile(QStringLiteral("Settings.ini")), SettingsPath);
    if (error != 0 && error != EEXIST) {
        platform::messageBox(QStringLiteral("Error creating the setup file %1 (error=%2)")
                                 .arg(SettingsPath)
                                 .arg(error));
        platform::endProcess(0);
    }
    if (!loadSettings()) {
        platform::messageBox(
            QStringLiteral("Cannot open setup file %1. Cannot continue.").arg(SettingsPath));
        platform::endProcess(0);
    }
    if (record.Install == 1)
        return 1;

    // First run.
    record.Install = 1;
    // A first run is one whose loaded Install is not 1. The flag is saved first, then the
    // companion files are copied without replacing existing ones.
    saveSettings();
    for (const char* name : {"settings_br.ini", "websites.txt", "schedule.log"}) {
        const QString file = QString::fromLatin1(name);
        copyFileNoOverwrite(programFile(file), DataFolder + u'/' + file);
    }
    QDir().mkpath(DataFolder + QStringLiteral("/DA"));
    return 1;
}

// Fields whose keys the file lacks keep what the record held. A file that cannot be opened leads
// to the message and endProcess(0).
int SettingsStore::loadSettings() {
    QFile file(SettingsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::messageBox(
            QStringLiteral("Cannot find or open settings file %1. Cannot continue.")
                .arg(SettingsPath));
        platform::endProcess(0);
    }
    applySettingsText(decodeSettingsBytes(file.readAll()), record);
    file.close();
    deriveAfterLoad();
    setUpRecordingFolder();
    return 1;
}

// Normalises what was read. For example, FrameRate 0 becomes 25, a Bitcount of 16 becomes 24 and
// VideoOnly 2 becomes 0. With a single monitor, Monitor is forced to 1; MonitorCount is never
// below 1. DvdActive is set here but not cleared.
void SettingsStore::deriveAfterLoad() {
    const StartupFacts& f = facts();
    const QString appData = platform::appDataFolder();
    RecorderAppDataFolder = appData.isEmpty() ? QString() : appData + QStringLiteral("/Vantor");
    if (f.IsWindows8)
        record.BasicTheme = 0;
    if (record.VideoOnly == 2)
        record.VideoOnly = 0;
    MonitorCount = f.Monitors > 0 ? f.Monitors : 1;
    if (MonitorCount == 1)
        record.Monitor = 1;
    WaveInMode = false;
    if (record.FrameRate == 0.0f)
        record.FrameRate = 25.0f;
    ResizeActive = record.Resize != 0;
    MaxFileTimeText = maxFileTimeText(record.MaxFileTime);
    if (record.Bitcount != 24 && record.Bitcount != 32)
        record.Bitcount = 24;
    if (formatDescriptor(record.Protocol).dvd)
        DvdActive = true;
    // "720x480" gives 720 by 480. "720" has no x, and "5x480" has a side of 10 or less, so both
    // turn resizing off. An empty vSize leaves the sizes unchanged.
    if (!record.vSize.isEmpty()) {
        const qsizetype x = record.vSize.indexOf(u'x');
        if (x < 0) {
            ResizeActive = false;
        } else {
            ResizeWidth = parseInt(QStringView(record.vSize).left(x));
            ResizeHeight = parseInt(QStringView(record.vSize).mid(x + 1));
            if (ResizeWidth <= 10 || ResizeHeight <= 10)
                ResizeActive = false;
        }
    }
    ProgramFilesFolder = platform::programFilesFolder();
}

// With no folder in thumb-drive mode, it takes one beside the program and returns at once, without
// saving or prepareRecordingFolder. With no folder otherwise, it takes the Videos folder when one
// exists and saves. A set folder in thumb-drive mode is moved to the current drive and saved.
void SettingsStore::setUpRecordingFolder() {
    const StartupFacts& f = facts();
    if (record.RecordingFolder.isEmpty() && f.ThumbDriveMode) {
        record.RecordingFolder = f.ProgramFolder + QStringLiteral("/PLQ Recordings");
        QDir().mkpath(f.ProgramFolder + QStringLiteral("/PLQ Recordings/Still"));
        return;
    }
    if (record.RecordingFolder.isEmpty()) {
        const QString videos = platform::myVideosFolder();
        if (!videos.isEmpty()) {
            const QString folder = videos + QStringLiteral("/PLQ Recordings");
            QDir().mkpath(folder);
            record.RecordingFolder = folder;
            saveSettings();
        }
    } else if (f.ThumbDriveMode) {
        checkNewDrive();
        // Manual (0) becomes automatic pending (2).
        if (f.IsVistaOrLater && record.Spekto == 0)
            record.Spekto = 2;
        saveSettings();
    }
    prepareRecordingFolder();
}

int SettingsStore::setRecordingFolder(const QString& folder) {
    record.RecordingFolder = folder;
    prepareRecordingFolder();
    return saveSettings();
}

void SettingsStore::prepareRecordingFolder() {
    // Without a recording folder there is no still-picture folder either
    // (never a "/Still" at the root of the file system).
    if (!record.RecordingFolder.isEmpty()) {
        StillFolder = record.RecordingFolder + QStringLiteral("/Still");
        QDir().mkpath(StillFolder);
        // The folder holds the pictures only: the empty placeholder picture
        // that earlier versions left here would show as a broken image.
        const QFileInfo placeholder(StillFolder + QStringLiteral("/zzzBmp[1].bmp"));
        if (placeholder.isFile() && placeholder.size() == 0)
            QFile::remove(placeholder.filePath());
    } else {
        StillFolder.clear();
    }
    // Empty when toAnsiPathOrEmpty gives no 8-bit form.
    RecordingFolderAnsi = platform::toAnsiPathOrEmpty(record.RecordingFolder);
}

void SettingsStore::checkNewDrive() {
    const StartupFacts& f = facts();
    if (f.ThumbDrive.isEmpty() || record.RecordingFolder.contains(f.ThumbDrive))
        return;
    const QString current = f.ThumbDrive;
    const QString previous = leadingComponents(record.RecordingFolder, current);
    const int answer = platform::messageBox(
        QStringLiteral(
            "New drive detected (%1). Previous drive was (%2). Some settings may have "
            "to be reset.\n\nWould you like to reset Pellora Video Capture settings now?")
            .arg(current, previous),
        platform::MB_YESNO);
    if (answer == platform::IDYES) {
        copyFileOverwrite(programFile(QStringLiteral("SettingsIni.ini")), SettingsPath);
        platform::messageBox(
            QStringLiteral("Pellora Video Capture will now close. Please restart the program"));
        platform::endProcess(0);
    }
    // The old drive's part of the folder is replaced by the current drive.
    const QString rest = record.RecordingFolder.mid(previous.size());
    // For drive "/media/B" and folder "/media/A/PLQ Recordings", previous is "/media/A" and rest
    // is "/PLQ Recordings"; cleanPath folds the double slash into "/media/B/PLQ Recordings".
    record.RecordingFolder = QDir::cleanPath(current + u'/' + rest);
}

int SettingsStore::saveSettings() {
    const QByteArray content = platform::toAnsi(formatSettingsText(record));
    {
        QFile probe(SettingsPath);
        // Appending checks that the file can be written, creating it when missing, without
        // truncating it.
        if (!probe.open(QIODevice::Append)) {
            platform::messageBox(QStringLiteral("Cannot find or open file %1. Cannot save settings")
                                     .arg(SettingsPath));
            return 0;
        }
    }
    // A complete new file is renamed into place, so a crash never leaves half
    // a file; where the folder does not allow that, the file is written in place.
    QSaveFile out(SettingsPath);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        platform::messageBox(
            QStringLiteral("Cannot find or open file %1. Cannot save settings").arg(SettingsPath));
        return 0;
    }
    return 1;
}

// The return tells only whether the user agreed; the copy's result is not looked at.
bool SettingsStore::restoreInitialSettings() {
    const int answer = platform::messageBox(
        QStringLiteral("This resets all settings to their initial values. Pellora Video Capture "
                       "will close after this.\n\nContinue ?"),
        platform::MB_YESNO);
    if (answer != platform::IDYES)
        return false;
    copyFileOverwrite(programFile(QStringLiteral("SettingsIni.ini")), SettingsPath);
    return true;
}

// Returns 0 when the player's key is missing. VideoAccel 1 or 3 writes every off value, 0 or 2
// every on value. The result reflects only the last write.
int SettingsStore::applyPlayerAcceleration() {
    using platform::Hive;
    using platform::Registry;
    const QString key = QString::fromLatin1(kPlayerVideoSettings);
    if (!Registry::keyExists(Hive::CurrentUser, key))
        return 0;
    const bool off = (record.VideoAccel & 1) != 0;
    bool last = false;
    for (const PlayerValue& v : kPlayerValues)
        last = Registry::writeDword(Hive::CurrentUser, key, QString::fromLatin1(v.name),
                                    off ? v.off : v.on);
    return last ? 1 : 0;
}

// Writes Acceleration.Level, 5 for off and 0 for on, under the key that the device map gives for
// \Device\Video0 after its "\registry\machine\" prefix. If a first write fails, the key is created
// and the write retried. Without that prefix, a fixed key is created and used.
int SettingsStore::setHardwareAcceleration(bool off) {
    using platform::Hive;
    using platform::Registry;
    const std::uint32_t level = off ? 5 : 0;
    const QString valueName = QStringLiteral("Acceleration.Level");
    bool written = false;
    const auto device =
        Registry::readString(Hive::LocalMachine, QStringLiteral("HARDWARE\\DEVICEMAP\\VIDEO"),
                             QStringLiteral("\\Device\\Video0"));
    const QString marker = QStringLiteral("\\registry\\machine\\");
    const qsizetype at = device ? device->indexOf(marker, 0, Qt::CaseInsensitive) : -1;
    if (at >= 0) {
        const QString key = device->mid(at + marker.size());
        written = Registry::writeDword(Hive::LocalMachine, key, valueName, level);
        if (!written && Registry::createKey(Hive::LocalMachine, key))
            written = Registry::writeDword(Hive::LocalMachine, key, valueName, level);
    } else {
        const QString key = QStringLiteral("SYSTEM\\ControlSet001\\Services\\ialm\\Device0");
        if (Registry::createKey(Hive::LocalMachine, key))
            written = Registry::writeDword(Hive::LocalMachine, key, valueName, level);
    }
    // The X server has no driver acceleration level to re-apply; the value is
    // kept for whatever reads it.
    return written ? 1 : 0;
}

// Keeps at most 999 characters in RegistryBuffer and empties it when the value is missing.
bool SettingsStore::readRegistryString(bool localMachine, const QString& key, const QString& name) {
    const auto value = platform::Registry::readString(
        localMachine ? platform::Hive::LocalMachine : platform::Hive::CurrentUser, key, name);
    RegistryBuffer = value ? value->left(999) : QString();
    return value.has_value();
}

// The older key is read when the newer one is missing or not absolute. ConverterFolder then takes
// that second result, even when it is empty.
int SettingsStore::readConverterFolder() {
    bool found =
        readRegistryString(false, QStringLiteral("SOFTWARE\\Dexlin6"), QStringLiteral("Directory"));
    // A usable folder is an absolute path.
    if (!found || !RegistryBuffer.startsWith(u'/'))
        found = readRegistryString(false, QStringLiteral("SOFTWARE\\Dexlin5"),
                                   QStringLiteral("Directory"));
    ConverterFolder = RegistryBuffer;
    ConverterFolderAnsi = platform::toAnsiPathOrEmpty(ConverterFolder);
    return found ? 1 : 0;
}

// The path found is left in RegistryBuffer.
int SettingsStore::readConverterPath() {
    return readRegistryString(false, QStringLiteral("Software\\Norwend\\Ovrant\\PelloraConverter"),
                              QStringLiteral("Path"))
               ? 1
               : 0;
}

} // namespace recorder
