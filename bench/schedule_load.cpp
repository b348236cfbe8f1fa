// Benchmark of the scheduler with a long schedule, on the running desktop.
//
//   schedule_load [SECONDS] [ENTRIES]
//
// Writes a schedule.log of ENTRIES entries in the editor's own line form
// (once, daily and weekly entries, none of them due during the run but one,
// which starts a third of the way in and lasts ten seconds), then:
//
//  - in this process: one check of the file copy as the engine makes it each
//    second, split into reading the entries out of the copy and setting them
//    against the clock, each timed over many rounds;
//  - the real scheduler program started on that file, with this program
//    standing in for the recorder's window: its CPU time (user + system,
//    from /proc/PID/stat) over SECONDS seconds once it has settled, as a
//    share of one core; and when the due entry's start command arrived.
//
// Prints one markdown table row per measure.

#include "platform/bus/windowbus.h"
#include "scheduler/scheduleentry.h"
#include "scheduler/schedulereader.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace scheduler;
using testsupport::ProgramRunner;
using testsupport::TempWorld;
using testsupport::waitUntil;

namespace {

const QString kRecorder = QStringLiteral("Pellora Video");
const QString kScheduler = QStringLiteral("Scheduler");
// The line of the entry that falls due during the run.
constexpr int kDueLine = 150;

// The recorder's window, as far as the scheduler sees it: it takes the start
// command and the end notice and notes when they came.
class StandInRecorder : public platform::WindowHandler {
public:
    StandInRecorder() : title_(kRecorder, this) {}
    bool ok() const { return title_.ok(); }
    qint64 windowMessage(platform::MessageId message, qint64, qint64) override {
        if (message == endNotice_)
            ++endNotices;
        return 0;
    }
    qint64 copyData(qint64 wParam, const QByteArray&) override {
        if (wParam == 707 && startedAt == 0)
            startedAt = QDateTime::currentMSecsSinceEpoch();
        return 0;
    }
    qint64 startedAt = 0; // ms since the epoch
    int endNotices = 0;

private:
    platform::OwnedTitle title_;
    platform::MessageId endNotice_ = platform::registerWindowMessage("Tarvo schedule");
};

QByteArray timeText(const QDateTime& local) {
    return formatScheduleTime(makeLocalTime(local.date(), local.time()));
}

// `count` entries; the one on kDueLine starts at `due` for ten seconds, the
// others stay at least an hour away from now all day.
QByteArray schedule(int count, const QDateTime& due) {
    static const char* const kRepeats[] = {" Once", " Daily", " Mon Wed Fri", " Sat Sun",
                                           " Tue Thu"};
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        EntryTexts e;
        e.name = "Recording " + QByteArray::number(i);
        e.address = i % 3 == 0 ? "http://example.org/stream/" + QByteArray::number(i) : "";
        e.program = i % 4 == 0 ? "channel " + QByteArray::number(i % 12) : "";
        e.window = QByteArray::number(i % 50) + ",0," + QByteArray::number(320 + i % 50) + ",240";
        QDateTime start;
        if (i == kDueLine) {
            e.repeat = " Once";
            start = due;
        } else {
            e.repeat = kRepeats[i % std::size(kRepeats)];
            // Repeating entries began weeks ago at a time of day one to
            // twenty-two hours from now; once entries lie days ahead.
            const qint64 ahead = 3600 + qint64(i) * 7919 % (21 * 3600);
            start = e.repeat == " Once" ? now.addDays(1 + i % 30).addSecs(ahead)
                                        : now.addDays(-(7 + i % 30)).addSecs(ahead);
        }
        e.start = timeText(start);
        e.end = timeText(start.addSecs(i == kDueLine ? 10 : 600 + 60 * (i % 90)));
        out += appendFormLine(e);
    }
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// User + system CPU seconds of a process so far; negative when it is gone.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in brackets: utime and
    // stime are the 12th and 13th of them.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const int count = argc > 2 ? std::max(kDueLine + 1, atoi(argv[2])) : 300;
    const int settle = 5; // seconds for the program to start and enable itself

    TempWorld world;
    StandInRecorder recorder;
    if (!recorder.ok()) {
        std::fprintf(stderr, "schedule_load: cannot own the recorder's title (no session bus?)\n");
        return 1;
    }
    QDateTime due = QDateTime::currentDateTime().addSecs(settle + 3 + seconds / 3);
    due = due.addMSecs(-due.time().msec());
    const QByteArray file = schedule(count, due);
    const QString path = world.dataFolder() + QStringLiteral("/schedule.log");
    if (!TempWorld::writeFile(path, file)) {
        std::fprintf(stderr, "schedule_load: cannot write %s\n", qPrintable(path));
        return 1;
    }

    // One check in this process, as the engine makes it each second.
    std::vector<double> extractMs;
    std::vector<double> clockMs;
    int considered = 0;
    int running = 0; // entries between their start and end during the rounds
    for (int round = 0; round < 200; ++round) {
        QElapsedTimer t;
        t.start();
        const PassEntries pass = extractEntries(file);
        extractMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        const LocalTime now = localNow();
        for (const ExtractedEntry& e : pass.entries) {
            const Occurrence o = occurrenceAt(e, now);
            running += o.start.isValid() && !(now < o.start) && now < o.end;
        }
        clockMs.push_back(double(t.nsecsElapsed()) / 1e6);
        considered = int(pass.entries.size());
    }
    if (running > 0)
        std::fprintf(stderr, "schedule_load: an entry runs before its time\n");

    // The real program.
    ProgramRunner program(QStringLiteral("schedule"),
                          {"-w", kRecorder, "-file", "Bench", "-dir", world.dataFolder()}, world);
    if (!waitUntil([] { return platform::findWindow(kScheduler); }, 15000)) {
        std::fprintf(stderr, "schedule_load: the scheduler did not start:\n%s\n",
                     qPrintable(program.output()));
        return 1;
    }
    const qint64 pid = program.process().processId();
    waitUntil([] { return false; }, settle * 1000);
    const double cpu0 = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    waitUntil([] { return false; }, seconds * 1000);
    const double cpu1 = cpuSeconds(pid);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    if (cpu0 < 0 || cpu1 < 0 || !program.running()) {
        std::fprintf(stderr, "schedule_load: the scheduler ended:\n%s\n",
                     qPrintable(program.output()));
        return 1;
    }
    const QStringList messages = world.shownMessages();
    if (!messages.isEmpty())
        std::fprintf(stderr, "schedule_load: the scheduler showed: %s\n",
                     qPrintable(messages.join(QStringLiteral(" / "))));
    const double share = (cpu1 - cpu0) / elapsed * 100.0;
    const bool started = recorder.startedAt != 0;

    std::printf("| scheduler, %d entries (%d looked at): reading the entries out of the file "
                "copy, in this process | %.3f ms | %.3f ms | - | - |\n",
                count, considered, median(extractMs),
                *std::max_element(extractMs.begin(), extractMs.end()));
    std::printf("| scheduler, %d entries: setting them against the clock, in this process | "
                "%.3f ms | %.3f ms | - | - |\n",
                count, median(clockMs), *std::max_element(clockMs.begin(), clockMs.end()));
    std::printf("| scheduler, %d entries: CPU of the `schedule` program over %.0f s (user + "
                "system, share of one core) | %.2f %% | - | < 1 %% | %s |\n",
                count, elapsed, share, share < 1.0 ? "yes" : "**no**");
    if (started)
        std::printf("| scheduler, %d entries: the due entry's start command after its time | "
                    "%lld ms | - | - | - |\n",
                    count, recorder.startedAt - due.toMSecsSinceEpoch());
    else
        std::fprintf(stderr, "schedule_load: the due entry (line %d) was never started\n",
                     kDueLine + 1);
    return share < 1.0 && started && messages.isEmpty() ? 0 : 3;
}
