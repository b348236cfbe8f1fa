// The scheduler and the real recorder in a headless desktop: what reaches
// the recorder, when, and what a damaged schedule file does.
//
// What crosses the session bus is watched with dbus-monitor, which stamps
// every call with its time; the recorder's trace says what it did with the
// start command.

#include "scheduler/scheduleentry.h"

#include "platform/bus/windowbus.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

using namespace testsupport;

namespace {

const QString kRecorder = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");
const QString kScheduler = QStringLiteral("Scheduler");

// One call seen on the bus.
struct BusCall {
    double time = 0; // seconds since the epoch
    // Compared with the bus name derived from the recorder's title in toRecorder.
    QString destination;
    QString member;
    QStringList arguments; // "string \"Tarvo schedule\"", "int64 7" ...
};

// Every window call on the session bus, as dbus-monitor reports them.
class BusWatch {
public:
    BusWatch() {
        // Line-buffered, so each call is readable as soon as it is seen.
        monitor_.setProgram(QStringLiteral("stdbuf"));
        // The match rule keeps only method calls on the window interface; stdbuf -oL makes
        // dbus-monitor flush each line, otherwise pipe buffering would delay calls past the test's
        // checks.
        monitor_.setArguments({QStringLiteral("-oL"), QStringLiteral("dbus-monitor"),
                               QStringLiteral("--session"),
                               QStringLiteral("type='method_call',interface='org.pelloravideo."
                                              "Window'")});
        monitor_.start();
        monitor_.waitForStarted(5000);
        // dbus-monitor prints its own name acquisition first: then it listens.
        waitUntil([&] { return monitor_.bytesAvailable() > 0 || !output_.isEmpty(); }, 5000);
    }
    // terminate asks politely; kill follows only if it has not exited within 3 s, and the second
    // wait reaps it before the QProcess is destroyed.
    ~BusWatch() {
        monitor_.terminate();
        if (!monitor_.waitForFinished(3000))
            monitor_.kill();
        monitor_.waitForFinished(3000);
    }
    // Re-parses all output gathered so far on each call, so a call seen once appears in every
    // later result; output_ only grows.
    QList<BusCall> calls(const QString& member) {
        output_ += monitor_.readAllStandardOutput();
        QList<BusCall> found;
        // current points into all; it is reset to all.last() right after each append and used only
        // until the next header line, so a reallocation of all never leaves it stale.
        BusCall* current = nullptr;
        QList<BusCall> all;
        for (const QByteArray& raw : output_.split('\n')) {
            const QString line = QString::fromUtf8(raw);
            // A header line carries space-separated key=value fields; only time, destination and
            // member are kept.
            if (line.startsWith(QStringLiteral("method call "))) {
                BusCall call;
                for (const QString& part : line.split(u' ')) {
                    if (part.startsWith(QStringLiteral("time=")))
                        call.time = part.mid(5).toDouble();
                    else if (part.startsWith(QStringLiteral("destination=")))
                        call.destination = part.mid(12);
                    else if (part.startsWith(QStringLiteral("member=")))
                        call.member = part.mid(7);
                }
                all.append(call);
                current = &all.last();
            } else if (current && line.startsWith(QStringLiteral("   ")) &&
                       current->arguments.size() < 2) {
                // Argument lines are indented by three spaces; only the first two are stored,
                // which is all the matchers compare.
                current->arguments << line.trimmed();
            } else if (!line.startsWith(QStringLiteral(" "))) {
                // Any unindented line, including a blank one, ends the current call's arguments.
                current = nullptr;
            }
        }
        // Filtered after parsing, so argument lines are always attached to the right call whatever
        // its member.
        for (const BusCall& c : all)
            if (c.member == member)
                found.append(c);
        return found;
    }
    // The calls of `member` to the recorder's frame whose first arguments are `arguments`.
    QList<BusCall> toRecorder(const QString& member, const QStringList& arguments) {
        // Matches by prefix: a call matches when its first stored arguments equal `arguments`;
        // since at most two are stored, a pattern of three or more never matches.
        QList<BusCall> found;
        for (const BusCall& c : calls(member))
            if (c.destination == platform::busNameForTitle(kRecorder) &&
                c.arguments.mid(0, arguments.size()) == arguments)
                found.append(c);
        return found;
    }

    // Also pulls in pending output; the last 3000 bytes are enough context for a failure message.
    QString seen() {
        output_ += monitor_.readAllStandardOutput();
        return QString::fromUtf8(output_.right(3000));
    }

private:
    QProcess monitor_;
    QByteArray output_;
};

// First two arguments of the "Message" call that tells the recorder an entry has ended.
const QStringList kEndNotice = {QStringLiteral("string \"Tarvo schedule\""),
                                QStringLiteral("int64 7")};
// First argument of the "CopyData" call that carries the start command.
const QStringList kStartCommand = {QStringLiteral("int64 707")};

// A schedule line starting `start` (local time) and lasting `seconds`.
QByteArray entryLine(const char* name, const QDateTime& start, int seconds, const char* repeat,
                     const char* window = "0,0,320,240") {
    // Built with the scheduler's own formatting, so the line has the form the scheduler parses.
    scheduler::EntryTexts e;
    e.name = name;
    e.start = scheduler::formatScheduleTime(scheduler::makeLocalTime(start.date(), start.time()));
    // The end is computed on the QDateTime before conversion, so an entry running past midnight
    // gets the next day's date.
    const QDateTime end = start.addSecs(seconds);
    e.end = scheduler::formatScheduleTime(scheduler::makeLocalTime(end.date(), end.time()));
    e.repeat = repeat;
    e.window = window;
    return scheduler::appendFormLine(e);
}

// The next whole second at least `ahead` seconds from now.
QDateTime wholeSecondsFromNow(int ahead) {
    // Adding ahead + 1 and dropping the milliseconds gives a whole second ahead to ahead + 1
    // seconds away: now 10:00:00.700 with ahead 20 gives 10:00:21.700, truncated to 10:00:21.000,
    // 20.3 s ahead.
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime t = now.addSecs(ahead + 1);
    return t.addMSecs(-t.time().msec());
}

// Returns the rest of the first line beginning with key, trimmed, which also drops the \r of CRLF
// lines; an empty string when no line matches.
QString settingValue(const QByteArray& file, const char* key) {
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(qsizetype(qstrlen(key)))).trimmed();
    return {};
}

class SchedulerDesktop : public ::testing::Test {
protected:
    void startRecorder() {
        // The recorder counts as up once its panel window exists; 25 s allows for a slow first
        // start.
        recorder =
            std::make_unique<ProgramRunner>(QStringLiteral("PelloraVideo"), QStringList{}, world);
        ASSERT_TRUE(waitUntil([] { return platform::findWindow(kPanel); }, 25000))
            << recorder->output().toStdString();
    }
    void startScheduler(const QByteArray& schedule) {
        // The file is written first, so it is in place before the scheduler starts.
        ASSERT_TRUE(TempWorld::writeFile(scheduleFile(), schedule));
        // The -dir folder is the one scheduleFile() writes into.
        scheduler = std::make_unique<ProgramRunner>(
            QStringLiteral("schedule"),
            QStringList{"-w", kRecorder, "-file", "PLQap", "-dir", world.dataFolder()}, world);
        ASSERT_TRUE(waitUntil([] { return platform::findWindow(kScheduler); }, 10000))
            << scheduler->output().toStdString();
    }
    // Closes the scheduler as the recorder would and expects it to end cleanly.
    void closeScheduler() {
        // The scheduler must still be running here; if it has ended, its output is shown.
        ASSERT_TRUE(scheduler->running()) << scheduler->output().toStdString();
        // Closed by window message, as the recorder does, so the exit code checked next is the
        // scheduler's own.
        platform::postMessage(kScheduler, platform::WM_CLOSE, 0, 0);
        EXPECT_EQ(scheduler->waitForExit(10000), 0);
    }
    // Only the recorder is closed here; tests end the scheduler themselves.
    void TearDown() override {
        if (recorder) {
            platform::postMessage(kRecorder, platform::WM_CLOSE, 0, 0);
            recorder->waitForExit(10000);
        }
    }
    QString scheduleFile() const { return world.dataFolder() + QStringLiteral("/schedule.log"); }
    QString trace() const {
        return QString::fromUtf8(TempWorld::readFile(world.root() + QStringLiteral("/trace.log")));
    }
    QByteArray settingsFile() const {
        return TempWorld::readFile(world.dataFolder() + QStringLiteral("/Settings.ini"));
    }

    // Declared first, so the bus monitor is listening before any program starts; members are
    // destroyed in reverse order, so the runners go before the monitor and the world.
    TempWorld world;
    BusWatch bus;
    std::unique_ptr<ProgramRunner> recorder;
    std::unique_ptr<ProgramRunner> scheduler;
};

TEST_F(SchedulerDesktop, OnceEntryStartsTheRecorderOnTimeAndEndsWithTheNotice) {
    startRecorder();
    // Twenty seconds leaves time for the scheduler to start and read its file before the entry is
    // due.
    const QDateTime start = wholeSecondsFromNow(20);
    startScheduler(entryLine("Evening news", start, 15, " Once"));
    // Epoch seconds, the same scale as dbus-monitor's time stamps.
    const double startSecs = start.toMSecsSinceEpoch() / 1000.0;
    const QString requested = QStringLiteral(
        "Scheduled recording \"Evening news\" of 0,0,320,240 for 15 s: start requested");

    ASSERT_TRUE(waitUntil([&] { return trace().contains(requested); }, 30000))
        << trace().toStdString();
    // Taken just after the trace line appears, so it is an upper bound on when the recorder logged
    // the request.
    const double seen = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // dbus-monitor's report of the call may still be on its way.
    waitUntil([&] { return !bus.toRecorder(QStringLiteral("CopyData"), kStartCommand).isEmpty(); },
              5000);
    // Exactly one start command; a second one would mean the entry fired twice.
    const QList<BusCall> starts = bus.toRecorder(QStringLiteral("CopyData"), kStartCommand);
    ASSERT_EQ(starts.size(), 1) << bus.seen().toStdString();
    // The start command may not come before the entry's start, nor more than 1.5 s after it.
    EXPECT_GE(starts[0].time, startSecs);
    EXPECT_LE(starts[0].time, startSecs + 1.5);
    // The trace line must have appeared within the same 1.5 s window, plus 0.1 s.
    EXPECT_LE(seen, startSecs + 1.5 + 0.1); // the trace line was there by then
    // The recorder keeps the duration and the rectangle (the recording,
    // which starts at once, moves one at the screen's top left corner one
    // pixel in).
    const QByteArray settings = settingsFile();
    // Keys include their trailing ": " so settingValue returns only the value.
    EXPECT_EQ(settingValue(settings, "Max File Time: "), QStringLiteral("15"));
    EXPECT_EQ(settingValue(settings, "xTop: "), QStringLiteral("1"));
    EXPECT_EQ(settingValue(settings, "yTop: "), QStringLiteral("1"));
    EXPECT_EQ(settingValue(settings, "xBottom: "), QStringLiteral("321"));
    EXPECT_EQ(settingValue(settings, "yBottom: "), QStringLiteral("241"));

    // The end notice comes about 15 s after the start; 25 s leaves slack.
    ASSERT_TRUE(waitUntil(
        [&] { return !bus.toRecorder(QStringLiteral("Message"), kEndNotice).isEmpty(); }, 25000));
    const QList<BusCall> ends = bus.toRecorder(QStringLiteral("Message"), kEndNotice);
    ASSERT_EQ(ends.size(), 1);
    // Printed for diagnosis only; the delays are checked below.
    std::printf("start command %.3f s after the start, end notice %.3f s after the end\n",
                starts[0].time - startSecs, ends[0].time - startSecs - 15);
    // The end notice may not come before the entry's end, nor more than 1.5 s after it.
    EXPECT_GE(ends[0].time, startSecs + 15);
    EXPECT_LE(ends[0].time, startSecs + 15 + 1.5);
    // The trace holds the request once, so the entry was not started twice.
    EXPECT_EQ(trace().count(QStringLiteral("start requested")), 1);
    EXPECT_TRUE(recorder->running());
    // A successful run shows no message boxes.
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();

    // Where the recorder has recorded, the recording lasts the entry's time.
    const QDir recordings(world.videosFolder() + QStringLiteral("/PLQ Recordings"));
    // If the recorder wrote no file, the loop does not run and no duration is checked.
    for (const QString& name : recordings.entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        // The recorder stops by itself and closes the file.
        ProbeResult probe;
        waitUntil(
            [&] {
                probe = probeFile(recordings.filePath(name));
                // 13.5 s is the lower bound of the 15 ± 1.5 check below, so the wait ends as soon
                // as a probe could pass.
                return probe.ok && probe.duration >= 13.5;
            },
            10000);
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        EXPECT_NEAR(probe.duration, 15.0, 1.5);
    }
    closeScheduler();
}

TEST_F(SchedulerDesktop, RecorderClosedAtTheStartGetsNothingAtTheEnd) {
    // No recorder is started, and four seconds is soon enough that it is still absent when the
    // entry starts.
    const QDateTime start = wholeSecondsFromNow(4);
    startScheduler(entryLine("Late film", start, 12, " Once"));
    const QString atStartUp = QStringLiteral(
        "The screen capture program is not open. Scheduled recordings will be canceled.");
    const QString atStart = QStringLiteral(
        "The screen capture program is not open. \"Late film\" recording will be canceled.");
    // One message comes at start-up and one at the entry's start.
    ASSERT_TRUE(waitUntil([&] { return world.shownMessages().size() >= 2; }, 15000))
        << world.shownMessages().join(u'|').toStdString();
    EXPECT_EQ(world.shownMessages(), (QStringList{atStartUp, atStart}));
    // The recorder comes before the entry's end, and is told nothing.
    startRecorder();
    const QDateTime end = start.addSecs(12);
    // Waits until 3 s past the end, so a late end notice or start command would have shown up.
    waitUntil([&] { return QDateTime::currentDateTime() > end.addSecs(3); }, 30000);
    EXPECT_TRUE(bus.toRecorder(QStringLiteral("Message"), kEndNotice).isEmpty());
    EXPECT_TRUE(bus.toRecorder(QStringLiteral("CopyData"), kStartCommand).isEmpty());
    EXPECT_FALSE(trace().contains(QStringLiteral("start requested")));
    closeScheduler();
}

TEST_F(SchedulerDesktop, DailyEntryFromLastWeekStartsTodayWeeklyNotForTodayDoesNot) {
    startRecorder();
    const QDateTime today = wholeSecondsFromNow(6);
    const QDateTime lastWeek = today.addDays(-7);
    // Weekly on the day after today only.
    const char* dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // dayOfWeek gives 1 for Monday to 7 for Sunday; % 7 makes Sunday index 0. For example, today
    // Saturday (6) makes tomorrow Sunday, 7 % 7 = 0, "Sun".
    const QByteArray tomorrow = QByteArray(" ") + dayNames[today.date().addDays(1).dayOfWeek() % 7];
    // Both entries start a week ago at today's time, so only the repeat decides whether they run
    // today; the weekly one's day is tomorrow, so it must not run.
    startScheduler(entryLine("Weekly", lastWeek, 4, tomorrow.constData(), "0,0,160,120") +
                   entryLine("Daily", lastWeek, 4, " Daily", "0,0,320,240"));
    // Both entries would start at the same moment, so by the daily entry's end notice the weekly
    // one would already have left its trace line.
    ASSERT_TRUE(waitUntil(
        [&] { return !bus.toRecorder(QStringLiteral("Message"), kEndNotice).isEmpty(); }, 30000));
    const QString log = trace();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Scheduled recording \"Daily\" of 0,0,320,240 for 4 s: start requested")))
        << log.toStdString();
    // The weekly entry's name must not appear in the trace at all.
    EXPECT_FALSE(log.contains(QStringLiteral("\"Weekly\""))) << log.toStdString();
    // Exactly one start command, the daily entry's.
    EXPECT_TRUE(waitUntil(
        [&] { return bus.toRecorder(QStringLiteral("CopyData"), kStartCommand).size() == 1; },
        5000));
    closeScheduler();
}

// The window ids of top-level windows titled `title`.
QStringList windowsTitled(const QString& title) {
    // The pattern ^title$ makes the search match the whole title rather than a substring.
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                             QStringLiteral("^%1$").arg(title)});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool minimised(const QString& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    // The window manager sets _NET_WM_STATE_HIDDEN on minimised windows.
    return xprop.readAllStandardOutput().contains("_NET_WM_STATE_HIDDEN");
}

TEST_F(SchedulerDesktop, StartedByTheRecorderWithoutParameters) {
    // A program folder of its own, with the recorder's "Scheduler" setting on
    // and a list the recorder copies into its data folder on its first run.
    const QString folder = world.programFolder();
    // Each copy must succeed; a failure names the program.
    for (const char* name : {"PelloraVideo", "reg", "registerw", "schedule", "Hushel"})
        ASSERT_TRUE(QFile::copy(builtProgramFolder() + u'/' + QLatin1String(name),
                                folder + u'/' + QLatin1String(name)))
            << name;
    QByteArray settings = TempWorld::readFile(folder + QStringLiteral("/Settings.ini"));
    // Matching whole CRLF-bounded lines makes the test fail if the setting is missing or already
    // different, instead of running with an unknown value.
    ASSERT_TRUE(settings.contains("\r\nScheduler: 0\r\n"));
    settings.replace("\r\nScheduler: 0\r\n", "\r\nScheduler: 1\r\n");
    // No welcome and no theme switcher (this folder has none): not what is tested.
    settings.replace("\r\nShowStart: 1\r\n", "\r\nShowStart: 0\r\n");
    // These two replacements are not checked; if a line is absent, the file keeps its value.
    settings.replace("\r\nBasicTheme: 2\r\n", "\r\nBasicTheme: 0\r\n");
    ASSERT_TRUE(TempWorld::writeFile(folder + QStringLiteral("/Settings.ini"), settings));
    const QDateTime start = wholeSecondsFromNow(15);
    // Written into the program folder, not scheduleFile(): the recorder has to bring it over.
    ASSERT_TRUE(TempWorld::writeFile(folder + QStringLiteral("/schedule.log"),
                                     entryLine("From the recorder", start, 3, " Once")));

    // Only the recorder is launched; the scheduler window appearing shows that the recorder
    // started it.
    recorder = std::make_unique<ProgramRunner>(folder + QStringLiteral("/PelloraVideo"),
                                               QStringList{}, world);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(kScheduler); }, 25000))
        << recorder->output().toStdString();
    // Minimised, as the recorder starts it.
    QStringList editors;
    ASSERT_TRUE(waitUntil(
        [&] {
            editors = windowsTitled(QStringLiteral("Schedule Recordings"));
            // Exactly one editor window, and it must be minimised.
            return editors.size() == 1 && minimised(editors[0]);
        },
        10000));
    ASSERT_TRUE(waitUntil(
        [&] { return !bus.toRecorder(QStringLiteral("Message"), kEndNotice).isEmpty(); }, 30000));
    EXPECT_TRUE(trace().contains(QStringLiteral(
        "Scheduled recording \"From the recorder\" of 0,0,320,240 for 3 s: start requested")))
        << trace().toStdString();
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
    // The recorder restores it on request.
    platform::postMessage(kScheduler, platform::WM_SHOWWINDOW, platform::SW_RESTORE, 0);
    // The window id found above is reused to check that SW_RESTORE took effect.
    EXPECT_TRUE(waitUntil([&] { return !minimised(editors[0]); }, 5000));
    platform::postMessage(kScheduler, platform::WM_CLOSE, 0, 0);
    // Waits for the window to go instead of calling closeScheduler: this scheduler was started by
    // the recorder, so the fixture's scheduler runner is empty.
    EXPECT_TRUE(waitUntil([] { return !platform::findWindow(kScheduler); }, 10000));
}

TEST_F(SchedulerDesktop, DamagedScheduleFilesNeverEndTheScheduler) {
    // A valid entry that ended long ago, so it never fires; it fills out the damaged files.
    const QByteArray good =
        entryLine("Old", QDateTime(QDate(2010, 3, 5), QTime(20, 0)), 60, " Once");
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += good;
    // 10 KB of 'n' before the entry and 10 KB of digits inside its window field make each line far
    // longer than usual.
    QByteArray huge = QByteArray(10240, 'n') + good;
    huge.replace("WND: ", "WND: " + QByteArray(10240, '7'));
    QByteArray binary;
    // The bytes come from a formula, so a failure repeats with the same data.
    for (int i = 0; i < 200000; ++i)
        binary += char((i * 7919 + i / 13) % 256);
    const QString startUp = QStringLiteral(
        "The screen capture program is not open. Scheduled recordings will be canceled.");
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList messages; // after the start-up message
    } cases[] = {
        {"markers out of order",
         "X URL:  END: e START: s REPEAT: Once PROG:  WND: 1\r\n" + good,
         {}},
        {"repeat without program",
         "X URL:  START: s END: e REPEAT: Once WND: 1\r\n" + good,
         {"Error reading scheduler file"}},
        {"300 lines", many, {}},
        {"10 KB lines", huge + huge + huge, {}},
        {"binary", binary, {}},
        {"a blank line", "\r\n", {"There are no scheduled recordings"}},
    };
    // All cases run in one fixture; only the shown messages are cleared between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clearShownMessages();
        // Replaces the previous case's runner, whose scheduler closeScheduler already ended.
        startScheduler(c.bytes);
        const QStringList expected = QStringList{startUp} + c.messages;
        // Waits for at least the expected count; the equality check below then also fails on extra
        // messages.
        ASSERT_TRUE(
            waitUntil([&] { return world.shownMessages().size() >= expected.size(); }, 10000));
        // A few passes more.
        waitUntil([&] { return !scheduler->running(); }, 3000);
        // The 3 s wait above ends early only if the scheduler exits; closeScheduler then requires
        // it to be running.
        EXPECT_EQ(world.shownMessages(), expected);
        closeScheduler();
    }
}

} // namespace
