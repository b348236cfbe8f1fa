#pragma once
// Follows the authoring tool by the length of the VOB files it writes: the
// progress bar, the progress text, the stall count while the tool fixes up
// its files, and the end ("Done" or an error). The decisions are in
// DvdProgress, a plain object fed one poll at a time; DvdMonitor runs them on
// a worker thread. The recorder never reads the VOB contents.

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace recorder {

// What one poll decided.
struct DvdPoll {
    enum class End { None, Done, NoVob, Failed, Error };
    int progress = -1; // bar position 0..100; -1 leaves it
    QString text;      // progress text
    End end = End::None;
    QString message; // the message shown with an error end
    int nextDelayMs = 250;
};

class DvdProgress {
public:
    DvdProgress(QString sourceName, std::int64_t sourceLength, QString dvdFolder);

    // One poll: `total` bytes of VOB output so far; whether the tool's window
    // is there; and, once it is gone, whether the tool reported a failure.
    DvdPoll poll(std::int64_t total, bool toolRunning, bool toolFailed);

    int polls() const { return polls_; }
    int stalls() const { return stalls_; }
    int delayMs() const { return delayMs_; }

private:
    QString sourceName_;
    std::int64_t sourceLength_;
    QString dvdFolder_;
    int polls_ = 0;
    int stalls_ = 0;
    int delayMs_ = 250;
    std::int64_t previousTotal_ = 0;
};

// Where the monitor reports; called on the monitor's thread (each must pass
// its work on to the UI thread).
struct DvdMonitorSink {
    std::function<void(int)> setProgress;
    std::function<void(const QString&)> setText;
    std::function<void(const QString&)> showMessage;
    std::function<void()> openDvdFolder; // "Done" with MakeDVD set
    std::function<void()> finished;      // the last touch: the dialog comes forward
    // The monitor has stopped (DvdInProgress cleared, running() false),
    // whichever way it ended; may be left unset.
    std::function<void()> ended;
};

// What the monitor looks at; the defaults read files and the window bus.
struct DvdMonitorProbe {
    std::function<std::int64_t(const QString& path)> fileLength; // -1 when it cannot be opened
    std::function<bool(const QString& title)> windowExists;
    std::function<bool()> toolFailed;
};

struct DvdMonitorJob {
    QString sourceName;
    QString sourcePath;
    QString dvdFolder;
    QString toolTitle;
    bool makeDvd = false;
};

// Runs the polls on its own thread until the end or DvdStop; clears
// DvdInProgress when done. Joined when it goes away (after asking it to stop).
class DvdMonitor {
public:
    DvdMonitor(DvdMonitorJob job, DvdMonitorSink sink, DvdMonitorProbe probe = {});
    ~DvdMonitor();
    DvdMonitor(const DvdMonitor&) = delete;
    DvdMonitor& operator=(const DvdMonitor&) = delete;

    bool running() const { return running_; }
    // Wakes the monitor from its wait (after DvdStop was set).
    void wake();

    // The VOB files of a DVD folder's title set, VTS_01_1 to VTS_01_9.
    static QStringList vobPaths(const QString& dvdFolder);

private:
    void run();
    void poll();
    bool sleepFor(int milliseconds);

    DvdMonitorJob job_;
    DvdMonitorSink sink_;
    DvdMonitorProbe probe_;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::thread thread_;
};

} // namespace recorder
