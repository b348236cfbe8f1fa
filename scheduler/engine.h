#pragma once
// The scheduling engine: once enabled it checks every second which entries
// of the file copy are due, hands each due entry to a timer of its own, and
// that timer sends the recorder the start command at the entry's start and
// the end notice at its end.
//
// Threads: enable and disable run on the user-interface thread; one checking
// thread runs per enabling, one entry-timer thread per started entry, which
// also does the entry's sending. Every thread owns what it reads except the
// flags below, and ends at its next tick once the scheduler is disabled or
// enabled again.

#include "scheduler/schedulereader.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace scheduler {

inline constexpr qint64 kStartCommand = 707; // wParam of the copy-data command
inline constexpr int kCommandChars = 999;    // the command text is cut to this

// One started entry, a private copy owned by its timer.
struct EntryRecord {
    LocalTime start;
    LocalTime end;
    QByteArray repeatText;
    Repeat repeat;
    QByteArray name;
    QByteArray address;
    QByteArray program;
    QByteArray window; // at most 199 characters
    WindowRect rect;
};

// The command text "%s pos: %s url: %s pro: %s sec: %u" for a record.
QByteArray startCommandText(const EntryRecord& record);

// What the engine does to the world. Every function may be called from any
// engine thread and must be safe for that.
struct EngineEnvironment {
    std::function<LocalTime()> now = localNow;
    std::function<bool(const QString& title)> findWindow;
    // SW_RESTORE to the recorder's window.
    std::function<void(const QString& title)> restoreWindow;
    // The scheduler's own windows to the bottom and minimised.
    std::function<void()> lowerFrame;
    // The copy-data command (wParam 707) with its UTF-16 bytes, waited for.
    std::function<void(const QString& title, const QByteArray& utf16)> sendStart;
    // "Tarvo schedule" (7, 7), posted.
    std::function<void(const QString& title)> postEndNotice;
    // The scheduler's message box.
    std::function<int(const QString& text, int buttons)> messageBox;
    // The editor's status line.
    std::function<void(const QString& status)> setStatus;
    // The editor shows a starting entry (may be empty).
    std::function<void(const EntryRecord& record)> showEntry;
    // Reads the entries out of the file copy. The copy stays as it was read
    // until the next enabling, so the checking thread does this once and then
    // only sets the entries against the clock at every tick.
    std::function<PassEntries(const QByteArray& copy)> extract = extractEntries;
};

class ScheduleEngine {
public:
    explicit ScheduleEngine(EngineEnvironment environment);
    // Stops every thread and waits for them.
    ~ScheduleEngine();
    ScheduleEngine(const ScheduleEngine&) = delete;
    ScheduleEngine& operator=(const ScheduleEngine&) = delete;

    // Set before enabling (UI thread).
    void setScheduleFile(const QString& path) { scheduleFile_ = path; }
    void setRecorderTitle(const QString& title) { recorderTitle_ = title; }
    // The length of one tick (1000 ms; tests shorten it). One-second ticks
    // fall just after each whole second of the clock.
    void setTick(std::chrono::milliseconds tick) { tick_ = tick; }

    // Reads the file copy and starts checking; false (after the file's
    // message) when there is nothing to check. UI thread.
    bool enable();
    // Stops checking and every entry timer at their next tick. UI thread.
    void disable();

    bool active() const { return active_; }
    // Some entry is between its start and end and has its timer.
    bool anyStarted() const;
    // The title the commands go to.
    QString targetTitle() const;

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void spawn(std::function<void()> body);
    void reapFinished();
    bool current(quint64 generation) const;
    // One tick; false when the engine is being destroyed.
    bool waitTick();
    void checkSchedules(quint64 generation, const QByteArray& copy);
    // False when checking must stop (bad window position).
    bool startEntry(const ExtractedEntry& entry, const Occurrence& occurrence, quint64 generation);
    void entryTimer(EntryRecord record, quint64 generation);
    // Stops the engine from one of its threads, with a message.
    void stopWithMessage(quint64 generation, const QString& message);
    void clearStarted();

    EngineEnvironment env_;
    QString scheduleFile_;  // UI thread
    QString recorderTitle_; // set before enabling, read by every thread
    std::chrono::milliseconds tick_{1000};

    std::atomic<bool> active_{false};    // written by enable/disable and stopping threads
    std::atomic<quint64> generation_{0}; // bumped by every enable and disable
    std::array<std::atomic<bool>, kMaxScheduleLines>
        started_{}; // checking thread; cleared by disable

    std::mutex workersMutex_; // guards workers_
    std::list<Worker> workers_;
    std::mutex wakeMutex_; // guards closing_
    std::condition_variable wake_;
    bool closing_ = false;
};

} // namespace scheduler
