/*
 * Turns the lengths of the VOB files into progress and an end decision, and runs that loop on a
 * worker thread. The thread first checks the source length. Then each round sleeps, sums the
 * lengths of the nine VOB parts, asks whether the tool's window is there, and hands these to
 * DvdProgress::poll, which returns the bar, the text, the end and the next delay. The sink hears
 * each result. DvdStop in the shared DvdState ends the loop from outside, and the destructor sets
 * it, wakes the thread and joins it.
 */
#include "recorder/recordings/dvdmonitor.h"

#include "platform/bus/windowbus.h"
#include "recorder/recordings/dvdauthoring.h"

#include <QFileInfo>

#include <chrono>

namespace recorder {
namespace {

constexpr std::int64_t kSomeOutput = 10000; // bytes of VOB output that count as a start

} // namespace

DvdProgress::DvdProgress(QString sourceName, std::int64_t sourceLength, QString dvdFolder)
    : sourceName_(std::move(sourceName)), sourceLength_(sourceLength),
      dvdFolder_(std::move(dvdFolder)) {}

DvdPoll DvdProgress::poll(std::int64_t total, bool toolRunning, bool toolFailed) {
    DvdPoll out;
    ++polls_;
    if (sourceLength_ > 0)
        out.progress = int(double(total) * 100.0 / double(sourceLength_));
    out.text = QStringLiteral("File: %1  %2 MB")
                   .arg(sourceName_, QString::asprintf("%.02f", double(total) / 1048576.0));
    // The delay stays 250 ms until output has started. A tool with no output at all therefore ends
    // here after about ten seconds (40 polls), and one that stays below kSomeOutput ends at the
    // Error check after about 25 seconds.
    if (polls_ > 40 && total == 0) {
        out.end = DvdPoll::End::NoVob;
        out.message = QStringLiteral("Cannot open or read VOB file %1")
                          .arg(DvdMonitor::vobPaths(dvdFolder_).first());
        return out;
    }
    // A tool that ended with a failure has not made a DVD, however much it wrote.
    if (!toolRunning && toolFailed) {
        out.end = DvdPoll::End::Failed;
        out.message = QStringLiteral("Error making the DVD folder %1").arg(dvdFolder_);
        return out;
    }
    // Started needs more than 20 polls (about five seconds) and more than kSomeOutput bytes.
    // Before that, a missing tool window does not count as Done.
    const bool started = polls_ > 20 && total > kSomeOutput;
    if (started && !toolRunning) {
        out.text = QStringLiteral("Done");
        out.end = DvdPoll::End::Done;
        return out;
    }
    // After ten polls without growth, polling slows to once a second and the Fixing text counts 0,
    // 1, 2 from the tenth. Any growth returns the delay to 250 ms and clears the count.
    if (started && total == previousTotal_) {
        if (++stalls_ >= 10) {
            delayMs_ = 1000;
            out.text = QStringLiteral("Fixing. Please wait...%1").arg(stalls_ - 10);
        }
    } else if (started && total > previousTotal_) {
        delayMs_ = 250;
        stalls_ = 0;
    }
    previousTotal_ = total;
    if (polls_ > 100 && total < kSomeOutput) {
        out.end = DvdPoll::End::Error;
        out.message = QStringLiteral("Error making the DVD folder %1").arg(dvdFolder_);
    }
    out.nextDelayMs = delayMs_;
    return out;
}

DvdMonitor::DvdMonitor(DvdMonitorJob job, DvdMonitorSink sink, DvdMonitorProbe probe)
    : job_(std::move(job)), sink_(std::move(sink)), probe_(std::move(probe)) {
    // The defaults are filled in before the thread starts, because run() calls every probe.
    if (!probe_.fileLength)
        probe_.fileLength = [](const QString& path) -> std::int64_t {
            const QFileInfo info(path);
            return info.isFile() ? info.size() : -1;
        };
    if (!probe_.windowExists)
        probe_.windowExists = [](const QString& title) { return platform::findWindow(title); };
    if (!probe_.toolFailed)
        probe_.toolFailed = [] { return false; };
    // DvdStop is cleared before the thread starts; a stop left over from the previous authoring
    // would otherwise end this one at once.
    dvdState().DvdStop = false;
    thread_ = std::thread([this] { run(); });
}

DvdMonitor::~DvdMonitor() {
    dvdState().DvdStop = true;
    wake();
    if (thread_.joinable())
        thread_.join();
}

void DvdMonitor::wake() {
    // Notifying under the mutex means a stop set before this call cannot slip in between
    // sleepFor's check and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    wakeUp_.notify_all();
}

QStringList DvdMonitor::vobPaths(const QString& dvdFolder) {
    // The tool starts a new file every gigabyte; a title set holds nine.
    QStringList out;
    for (int part = 1; part <= 9; ++part)
        out << dvdFolder + QStringLiteral("/VIDEO_TS/VTS_01_%1.VOB").arg(part);
    return out;
}

bool DvdMonitor::sleepFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true when the delay ran out with DvdStop still false. Returns false as soon as
    // DvdStop is seen, whether on a wake or at the timeout.
    return !wakeUp_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [] { return dvdState().DvdStop.load(); });
}

void DvdMonitor::run() {
    poll();
    // ended runs after poll() has cleared DvdInProgress and running_, whichever way the loop
    // ended. This includes the early length errors, which skip finished.
    if (sink_.ended)
        sink_.ended();
}

void DvdMonitor::poll() {
    DvdState& st = dvdState();
    const auto end = [&] {
        st.DvdInProgress = -1;
        running_ = false;
    };
    const std::int64_t length = probe_.fileLength(job_.sourcePath);
    if (length < 0) {
        end();
        sink_.showMessage(QStringLiteral("Cannot open file %1").arg(job_.sourcePath));
        return;
    }
    if (length == 0) {
        end();
        sink_.showMessage(QStringLiteral("File size is zero"));
        return;
    }
    const QStringList vobs = vobPaths(job_.dvdFolder);
    DvdProgress progress(job_.sourceName, length, job_.dvdFolder);
    int delay = 250;
    while (!st.DvdStop) {
        if (!sleepFor(delay))
            break;
        std::int64_t total = 0;
        for (const QString& vob : vobs)
            total += std::max<std::int64_t>(0, probe_.fileLength(vob));
        const bool toolRunning = probe_.windowExists(job_.toolTitle);
        // toolFailed is asked only once the window is gone.
        const DvdPoll poll = progress.poll(total, toolRunning, !toolRunning && probe_.toolFailed());
        if (poll.progress >= 0)
            sink_.setProgress(poll.progress);
        sink_.setText(poll.text);
        delay = poll.nextDelayMs;
        if (poll.end == DvdPoll::End::Done) {
            if (job_.makeDvd)
                sink_.openDvdFolder();
            break;
        }
        if (poll.end != DvdPoll::End::None) {
            sink_.showMessage(poll.message);
            break;
        }
    }
    sink_.finished();
    end();
}

} // namespace recorder
