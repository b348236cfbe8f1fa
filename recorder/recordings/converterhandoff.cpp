/*
 * Hands chosen recordings to one of two external converters. For the first, only the last chosen
 * row is passed as a path argument, and the program path comes from the store. For the second,
 * every chosen name is written to a list file, one ANSI path per CRLF line. A window with a known
 * title is then sent a registered message, or the program is started, and the shell is asked to
 * bring the converter forward. Each refusal shows a message and returns a default ListOutcome;
 * only a hand-off past all checks sets closeList. bringDexlinForward runs a worker thread that
 * waits for the converter's main window and restores it.
 */
#include "recorder/recordings/converterhandoff.h"

#include "platform/bus/windowbus.h"
#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/recordings/recordingsshell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace recorder {
namespace {

const QString kBusyTitle = QStringLiteral("Vabrel");
const QString kAcceptingTitle = QStringLiteral("TRV");
const QString kMainTitle = QStringLiteral("Dexlin");

// A converter's folder or program is usable only as an absolute path.
bool isDrivePath(const QString& path) {
    return QDir::isAbsolutePath(path);
}

// "Recording must be finished." when a chosen row is the file being recorded.
bool chosenIsBeingRecorded(const RecordingRows& rows) {
    // Only matters while recording. Each chosen name, cut to 255 characters, is checked as a
    // substring of the path being recorded.
    const RecordingState& state = recordingState();
    if (!state.Recording)
        return false;
    for (int row : rows.chosen())
        if (state.RecordingPath.contains(rows.rows[size_t(row)].entry.name.left(255))) {
            platform::messageBox(QStringLiteral("Recording must be finished."));
            return true;
        }
    return false;
}

} // namespace

QStringList pelloraConverterArguments(ConverterJob job, const QString& recordingFolder,
                                      const QString& name) {
    // For folder C:/Rec and name a.dvd.mpg, Convert gives {C:/Rec/a.dvd.mpg} and the other job
    // gives {/burn, /dvd, C:/Rec/a.dvd.mpg}; without .dvd.mpg in the name, /dvd is left out.
    const QString path = recordingFolder + u'/' + name;
    if (job == ConverterJob::Convert)
        return {path};
    if (name.contains(QStringLiteral(".dvd.mpg")))
        return {QStringLiteral("/burn"), QStringLiteral("/dvd"), path};
    return {QStringLiteral("/burn"), path};
}

QStringList dexlinArguments(const QString& mainWindowTitle, const QString& recordingFolder) {
    return {QStringLiteral("-w"), mainWindowTitle, QStringLiteral("-dir"), recordingFolder};
}

QByteArray convertListText(const QString& recordingFolder, const QStringList& names) {
    QByteArray text;
    // Each path is converted to the ANSI code page and ends with CRLF; no names give an empty
    // list.
    for (const QString& name : names)
        text += platform::toAnsi(recordingFolder + u'/' + name) + "\r\n";
    return text;
}

QString convertListPath() {
    return settingsStore().RecorderAppDataFolder + QStringLiteral("/Convert.txt");
}

ListOutcome handToPelloraConverter(RecordingsShell& shell, const RecordingRows& rows,
                                   ConverterJob job) {
    if (chosenIsBeingRecorded(rows))
        return {};
    const std::vector<int> chosen = rows.chosen();
    if (chosen.empty()) {
        platform::messageBox(QStringLiteral("No items selected"));
        return {};
    }
    // Only the last chosen row is handed over, with its name cut to 255 characters.
    const QString name = rows.rows[size_t(chosen.back())].entry.name.left(255);
    const QStringList arguments = pelloraConverterArguments(job, settings().RecordingFolder, name);
    SettingsStore& store = settingsStore();
    // After this call succeeds, the program path is read from RegistryBuffer.
    if (!store.readConverterPath()) {
        if (platform::messageBox(QStringLiteral("Pellora Converter is not installed. Would you "
                                                "like to download the installer now?"),
                                 platform::MB_YESNO) == platform::IDYES)
            shell.open(QLatin1String(kPelloraConverterDownload));
        return {};
    }
    const QString program = store.RegistryBuffer;
    if (!isDrivePath(program) || !shell.start(program, arguments)) {
        platform::messageBox(
            QStringLiteral("Cannot find converter folder (reported folder: %1)").arg(program));
        return {};
    }
    ListOutcome out;
    out.closeList = true;
    return out;
}

ListOutcome handToDexlin(RecordingsShell& shell, const RecordingRows& rows) {
    SettingsStore& store = settingsStore();
    if (!store.readConverterFolder()) {
        if (platform::messageBox(QStringLiteral("Dexlin 5 is not installed. Would you like to "
                                                "download the installer now?"),
                                 platform::MB_YESNO) == platform::IDYES)
            shell.open(QLatin1String(kDexlinDownload));
        return {};
    }
    // Both folders must have an ANSI form; an empty one stops the hand-off.
    if (store.ConverterFolderAnsi.isEmpty() || store.RecordingFolderAnsi.isEmpty()) {
        platform::messageBox(QStringLiteral(
            "Converter directory not specified or non ASCII characters used for folders."));
        return {};
    }
    // Nothing is added while a window titled kBusyTitle exists.
    if (shell.windowExists(kBusyTitle)) {
        platform::messageBox(QStringLiteral("Dexlin is currently working. Files can only be "
                                            "added when all conversions are finished."));
        return {};
    }
    if (!isDrivePath(store.ConverterFolder)) {
        platform::messageBox(QStringLiteral("Cannot find Dexlin folder (reported folder: %1)")
                                 .arg(store.ConverterFolder));
        return {};
    }
    if (chosenIsBeingRecorded(rows))
        return {};
    const std::vector<int> chosen = rows.chosen();
    if (chosen.empty()) {
        platform::messageBox(QStringLiteral("No items selected"));
        return {};
    }
    QStringList names;
    for (int row : chosen)
        names << rows.rows[size_t(row)].entry.name;
    // A list that cannot be written is left out; the converter still starts.
    QSaveFile list(convertListPath());
    if (!list.open(QIODevice::WriteOnly) ||
        list.write(convertListText(settings().RecordingFolder, names)) < 0 || !list.commit())
        DebugTrace(QStringLiteral("Cannot write %1").arg(convertListPath()));

    // A running instance that accepts files is told through the registered message to read the
    // list; otherwise the program is started with the main window title and the recording folder.
    if (shell.windowExists(kAcceptingTitle)) {
        shell.send(kAcceptingTitle,
                   platform::registerWindowMessage(QStringLiteral("files to convert")), 0, 0);
    } else if (!shell.start(store.ConverterFolder + QStringLiteral("/Dexlin"),
                            dexlinArguments(facts().MainWindowTitle, settings().RecordingFolder))) {
        platform::messageBox(QStringLiteral("File Dexlin.exe could not be found or open."));
    }
    shell.bringConverterForward();
    ListOutcome out;
    out.closeList = true;
    return out;
}

namespace {

// The bring-forward worker: one at a time, stopped and joined when the
// program quits.
class BringForward {
public:
    ~BringForward() { stop(); }
    void start() {
        // Joining any earlier worker first keeps only one thread running.
        stop();
        stop_ = false;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run() {
        // Looks for the main window up to 20 times, one second apart; the wait ends early once
        // stop is set.
        for (int look = 0; look < 20; ++look) {
            if (platform::findWindow(kMainTitle)) {
                // Restores the window and sends a z-order change; then the thread ends.
                platform::sendMessage(kMainTitle, platform::WM_SHOWWINDOW, platform::SW_RESTORE, 0);
                platform::sendMessage(kMainTitle, platform::WM_SETZORDER, -2, 0);
                return;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; }))
                return;
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace

void bringDexlinForward() {
    static BringForward* worker = nullptr;
    if (!worker) {
        worker = new BringForward;
        // On quit, the thread is stopped and joined while the application still exists.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [] { worker->stop(); });
    }
    worker->start();
}

} // namespace recorder
