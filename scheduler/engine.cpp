/*
 * Runs the schedule: enable reads a copy of the schedule file and starts a checking thread, which
 * at each tick compares every entry's current occurrence with the clock and spawns one timer
 * thread for each occurrence that has become due. A generation counter ties every thread to the
 * enabling that started it; enable, disable and stopWithMessage bump it, and each thread returns
 * at its next check once its generation is stale. The started_ flags, indexed by the entry's line,
 * keep one timer per occurrence. Threads live in workers_, joined by reapFinished once done, and
 * all joined by the destructor.
 */
#include "scheduler/engine.h"

#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"
#include "scheduler/parameters.h"

namespace scheduler {
namespace {

// How long after a whole second the one-second ticks fall.
constexpr qint64 kPastTheSecondMs = 5;

} // namespace

// The seconds are the span from start to end; an entry from 10:00:00 to 10:30:00 gives "sec:
// 1800".
QByteArray startCommandText(const EntryRecord& r) {
    const qint64 seconds = r.start.secsTo(r.end);
    return r.name + " pos: " + r.window + " url: " + r.address + " pro: " + r.program +
           " sec: " + QByteArray::number(quint32(seconds));
}

ScheduleEngine::ScheduleEngine(EngineEnvironment environment) : env_(std::move(environment)) {}

ScheduleEngine::~ScheduleEngine() {
    // Bumping the generation first makes every thread see itself as stale, and setting closing_
    // under the lock before notifying wakes any thread sleeping in waitTick at once.
    ++generation_;
    {
        std::lock_guard lock(wakeMutex_);
        closing_ = true;
    }
    wake_.notify_all();
    // Joined outside the lock: a thread may be spawning or reaping meanwhile.
    for (;;) {
        // A spawn that took workersMutex_ before closing_ was set can add its worker after a
        // splice, so the loop repeats until a splice finds nothing.
        std::list<Worker> taken;
        {
            std::lock_guard lock(workersMutex_);
            taken.splice(taken.end(), workers_);
        }
        if (taken.empty())
            break;
        for (Worker& w : taken)
            if (w.thread.joinable())
                w.thread.join();
    }
}

QString ScheduleEngine::targetTitle() const {
    return recorderTitle_.isEmpty() ? QString::fromLatin1(kFallbackRecorderTitle) : recorderTitle_;
}

bool ScheduleEngine::anyStarted() const {
    for (const auto& flag : started_)
        if (flag)
            return true;
    return false;
}

void ScheduleEngine::clearStarted() {
    for (auto& flag : started_)
        flag = false;
}

bool ScheduleEngine::current(quint64 generation) const {
    return generation_ == generation;
}

// At 730 ms into a second the wait is 1000 - 730 + 5 = 275 ms; any other tick length waits the
// plain tick. Returns false once closing_ is set, whether it was set before or during the wait.
bool ScheduleEngine::waitTick() {
    std::chrono::milliseconds wait = tick_;
    if (tick_ == std::chrono::seconds(1)) {
        // Entries start and end on whole seconds: tick just after each one, so
        // a start goes out within milliseconds of its time, not up to a second late.
        const qint64 intoSecond = QDateTime::currentMSecsSinceEpoch() % 1000;
        wait = std::chrono::milliseconds(1000 - intoSecond + kPastTheSecondMs);
    }
    std::unique_lock lock(wakeMutex_);
    return !wake_.wait_for(lock, wait, [this] { return closing_; });
}

// closing_ is checked while workersMutex_ is held, so once the destructor has set it no worker can
// be added behind its final splice. The thread refers to its own list element, whose address a
// std::list keeps until that element is erased.
void ScheduleEngine::spawn(std::function<void()> body) {
    std::lock_guard lock(workersMutex_);
    {
        std::lock_guard closingLock(wakeMutex_);
        if (closing_)
            return;
    }
    workers_.emplace_back();
    Worker& w = workers_.back();
    w.thread = std::thread([body = std::move(body), &w] {
        body();
        w.done = true;
    });
}

// Only workers whose body has returned are joined, and a worker never joins itself, even when the
// calling thread is one of the workers.
void ScheduleEngine::reapFinished() {
    std::lock_guard lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done && it->thread.joinable() &&
            it->thread.get_id() != std::this_thread::get_id()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

// The generation taken here is carried by the new checking thread and all its timers; every older
// thread now sees a different value and stops.
bool ScheduleEngine::enable() {
    reapFinished();
    const quint64 generation = ++generation_;
    active_ = true;
    QByteArray copy;
    if (!readScheduleFileCopy(scheduleFile_, copy)) {
        active_ = false;
        ++generation_;
        env_.setStatus(QStringLiteral("Scheduler is disabled"));
        return false;
    }
    env_.setStatus(QStringLiteral("Scheduler is active"));
    spawn([this, generation, copy] { checkSchedules(generation, copy); });
    return true;
}

// Clearing started_ lets an occurrence that is still due get a new timer after the next enable.
void ScheduleEngine::disable() {
    ++generation_;
    active_ = false;
    clearStarted();
    env_.setStatus(QStringLiteral("Scheduler is disabled"));
}

void ScheduleEngine::stopWithMessage(quint64 generation, const QString& message) {
    env_.messageBox(message, platform::MB_OK);
    quint64 expected = generation;
    // The engine is disabled only if this thread's generation is still current. If the user has
    // re-enabled or disabled in the meantime, the compare fails and the newer state is left alone;
    // the message is shown either way.
    if (generation_.compare_exchange_strong(expected, generation + 1)) {
        active_ = false;
        clearStarted();
        env_.setStatus(QStringLiteral("Scheduler is disabled"));
    }
}

void ScheduleEngine::checkSchedules(quint64 generation, const QByteArray& copy) {
    const PassEntries pass = env_.extract(copy);
    while (current(generation)) {
        const LocalTime now = env_.now();
        for (const ExtractedEntry& e : pass.entries) {
            if (!current(generation))
                return;
            const Occurrence o = occurrenceAt(e, now);
            std::atomic<bool>& started = started_[size_t(e.line)];
            // Outside its occurrence an entry's flag is cleared, so its next occurrence starts a
            // timer again.
            if (!o.start.isValid() || !o.end.isValid() || now < o.start || !(now < o.end)) {
                started = false;
                continue;
            }
            // exchange sets the flag and reports whether it was already set, so each occurrence
            // starts one timer; a bad window position ends checking altogether.
            if (!started.exchange(true) && !startEntry(e, o, generation))
                return;
        }
        // A bad file is reported only after the readable entries have been checked once, so any of
        // them that are due still start.
        if (pass.bad) {
            stopWithMessage(generation, QStringLiteral("Error reading scheduler file"));
            return;
        }
        if (!waitTick())
            return;
    }
}

bool ScheduleEngine::startEntry(const ExtractedEntry& e, const Occurrence& o, quint64 generation) {
    EntryRecord r;
    r.start = o.start;
    r.end = o.end;
    r.repeatText = e.texts.repeat;
    r.repeat = e.repeat;
    r.name = e.texts.name;
    r.address = e.texts.address;
    r.program = e.texts.program;
    // The window text is cut to 199 characters before its rectangle is read from it.
    r.window = e.texts.window.left(199);
    r.rect = readWindowRect(r.window);
    if (!r.rect.valid()) {
        stopWithMessage(generation, QStringLiteral("Error in window position. Cannot continue"));
        return false;
    }
    reapFinished();
    spawn([this, r, generation] { entryTimer(r, generation); });
    return true;
}

void ScheduleEngine::entryTimer(EntryRecord r, quint64 generation) {
    if (env_.showEntry)
        env_.showEntry(r);
    const QString title = targetTitle();
    bool issued = false;
    while (current(generation)) {
        const LocalTime now = env_.now();
        // The start command goes out once, at the first tick inside [start, end), so a timer that
        // starts late still issues it if the end has not passed.
        if (!issued && !(now < r.start) && now < r.end) {
            issued = true;
            if (!env_.findWindow(title)) {
                // That occurrence is dropped: no end notice follows.
                env_.messageBox(QStringLiteral("The screen capture program is not open. \"%1\" "
                                               "recording will be canceled.")
                                    .arg(platform::fromAnsi(r.name)),
                                platform::MB_OK);
                return;
            }
            env_.restoreWindow(title);
            env_.lowerFrame();
            const QString command = platform::fromAnsi(startCommandText(r)).left(kCommandChars);
            env_.sendStart(title, platform::toUtf16Le(command));
        }
        // The end notice is posted at the first tick at or after the end, and only if the
        // recorder's window still exists; either way the timer then ends.
        if (issued && !(now < r.end)) {
            if (env_.findWindow(title)) {
                env_.restoreWindow(title);
                env_.postEndNotice(title);
            }
            return;
        }
        if (!waitTick())
            return;
    }
}

} // namespace scheduler
