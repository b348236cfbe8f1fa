// The schedule file: the date-time text, the editor's checks and its line,
// the list's merge and delete, and the engine's reading of good and damaged
// files.

#include "scheduler/composeentry.h"
#include "scheduler/schedulelist.h"
#include "scheduler/schedulereader.h"

#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

using namespace scheduler;
using testsupport::TempWorld;

namespace {

// Builds a local time from separate date and time parts. Years range from 2010 to 2026.
LocalTime at(int y, int mo, int d, int h, int mi, int s = 0) {
    return makeLocalTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Formatting and parsing must invert each other. Hours use a zero-padded 12-hour clock, so hour 0
// is "12 … AM" and hour 12 is "12 … PM". The cases also include a leap day and the last second of
// a year.
TEST(ScheduleTime, TextBothWays) {
    struct Case {
        LocalTime time;
        const char* text;
    } cases[] = {
        {at(2010, 3, 5, 20, 7, 9), "Mar 05,2010 08:07:09 PM"},
        {at(2010, 3, 5, 0, 15), "Mar 05,2010 12:15:00 AM"},
        {at(2010, 3, 5, 12, 15), "Mar 05,2010 12:15:00 PM"},
        {at(2026, 12, 31, 23, 59, 59), "Dec 31,2026 11:59:59 PM"},
        {at(2024, 2, 29, 9, 0), "Feb 29,2024 09:00:00 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatScheduleTime(c.time), QByteArray(c.text));
        EXPECT_EQ(parseScheduleTime(c.text), c.time) << c.text;
    }
}

// Each text breaks one rule. The rules are a known month, hours 01–12, minutes below 60, an AM/PM
// suffix that is present and valid, a real calendar day, and a year no later than 3000.
TEST(ScheduleTime, TextsThatDoNotParse) {
    for (const char* text :
         {"", "Xyz 05,2010 08:07:09 PM", "Mar 05,2010 13:07:09 PM", "Mar 05,2010 00:07:09 AM",
          "Mar 05,2010 08:60:09 PM", "Mar 05,2010 08:07:09 XM", "Mar 05,2010 08:07:09",
          "Feb 30,2010 08:07:09 PM", "Mar 00,2010 08:07:09 PM", "Mar 05,3001 08:07:09 PM"})
        EXPECT_FALSE(parseScheduleTime(text).isValid()) << text;
}

// Hours do not wrap at 24 and grow past two digits when needed. For example, 90000 s is 25:00:00
// and 360000 s is 100:00:00.
TEST(ScheduleTime, Durations) {
    EXPECT_EQ(durationText(5400), QByteArray("01:30:00"));
    EXPECT_EQ(durationText(90000), QByteArray("25:00:00"));
    EXPECT_EQ(durationText(360000), QByteArray("100:00:00"));
}

// The editor's fields of the Evening news example, and the recorder's
// settings file beside them.
class Compose : public ::testing::Test {
protected:
    // Every test starts with protocol 0 and an unlimited file time, so the DVD rule stays out of
    // the way unless a test rewrites the settings.
    void SetUp() override { writeSettings(0, 0); }
    void writeSettings(int protocol, int maxFileTime) {
        ASSERT_TRUE(TempWorld::writeFile(
            settingsPath(), QStringLiteral("Pellora Video Settings\r\nProtocol: %1\r\nMax File "
                                           "Time: %2\r\n")
                                .arg(protocol)
                                .arg(maxFileTime)
                                .toUtf8()));
    }
    QString settingsPath() const { return world.root() + QStringLiteral("/Settings.ini"); }
    // A one-off entry on 5 March 2010 at 8 PM, 1 h 30 long. The cases below change one field of it
    // at a time.
    static EditorFields eveningNews() {
        EditorFields f;
        f.name = "Evening news";
        f.window = "100,100,740,580";
        f.duration = "01:30:00";
        f.once = true;
        f.date = QDate(2010, 3, 5);
        f.time = QTime(20, 0);
        return f;
    }
    ComposeResult compose(const EditorFields& f) {
        return composeEntry(f, settingsPath(), QStringLiteral("Pellora Video"));
    }
    TempWorld world;
};

// END is START plus the duration: 8:00 PM + 01:30:00 gives 9:30 PM on the same day.
TEST_F(Compose, EveningNewsLine) {
    const ComposeResult r = compose(eveningNews());
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.line, QByteArray("Evening news URL:  START: Mar 05,2010 08:00:00 PM END: Mar "
                                 "05,2010 09:30:00 PM REPEAT: Once PROG:  WND: "
                                 "100,100,740,580\r\n"));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

// Each case shows the message of the first check that fails and nothing after it. A window that is
// missing asks a question, and the answer decides whether the entry is saved.
TEST_F(Compose, ChecksInOrder) {
    struct Case {
        const char* what;
        void (*change)(EditorFields&);
        QStringList answers;
        bool saved;
        QStringList messages;
    } cases[] = {
        {"no name",
         [](EditorFields& f) {
             // The duration is broken as well, yet only the name message shows, so the name is
             // checked before the duration.
             f.name.clear();
             f.duration = "x";
         },
         {},
         false,
         {"File name not specified"}},
        {"1:30:00",
         [](EditorFields& f) { f.duration = "1:30:00"; },
         {},
         false,
         {"Incorrect timer duration (use hh:mm:ss)"}},
        {"01:30",
         [](EditorFields& f) { f.duration = "01:30"; },
         {},
         false,
         {"Incorrect timer duration (use hh:mm:ss)"}},
        {"100:00:00",
         [](EditorFields& f) { f.duration = "100:00:00"; },
         {},
         false,
         {"Incorrect timer duration (use hh:mm:ss)"}},
        {"01-30-00",
         [](EditorFields& f) { f.duration = "01-30-00"; },
         {},
         false,
         {"Incorrect timer duration (use hh:mm:ss)"}},
        {"99:59:59", [](EditorFields& f) { f.duration = "99:59:59"; }, {}, true, {}},
        {"minutes",
         [](EditorFields& f) { f.duration = "00:60:00"; },
         {},
         false,
         {"Incorrect number of minutes (mm <= 59)"}},
        {"seconds",
         [](EditorFields& f) { f.duration = "00:00:60"; },
         {},
         false,
         {"Incorrect number of seconds (ss <= 59)"}},
        {"zero",
         [](EditorFields& f) { f.duration = "00:00:00"; },
         {},
         false,
         {"Timer duration is zero!!"}},
        {"negative",
         [](EditorFields& f) { f.duration = "-1:00:00"; },
         {},
         false,
         {"Start time is later then end time"}},
        {"no repeat",
         [](EditorFields& f) { f.once = false; },
         {},
         false,
         {"Please specify the Repeat mode"}},
        {"no window, declined",
         [](EditorFields& f) { f.window = "100"; },
         {"no"},
         false,
         {"Window position not specified. (100,100,600,500) corrdinates will be "
          "used).\\n\\nContinue?"}},
        {"no window, accepted",
         [](EditorFields& f) { f.window.clear(); },
         {"yes"},
         true,
         {"Window position not specified. (100,100,600,500) corrdinates will be "
          "used).\\n\\nContinue?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clearShownMessages();
        world.answer(c.answers);
        EditorFields f = eveningNews();
        c.change(f);
        const ComposeResult r = compose(f);
        EXPECT_EQ(r.saved, c.saved);
        EXPECT_EQ(world.shownMessages(), c.messages);
    }
}

// Days 1 and 5 are written as "Mon Fri". The program is left out while the address is empty and
// written once an address is given. Daily replaces the day list.
TEST_F(Compose, RepeatTextsAndProgramOnlyWithAnAddress) {
    EditorFields f = eveningNews();
    f.once = false;
    f.days.set(1).set(5);
    f.program = "/usr/bin/player";
    ComposeResult r = compose(f);
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(r.line.contains(" REPEAT: Mon Fri PROG:  WND: ")) << r.line.constData();
    f.address = "http://example.org/tv";
    f.days.reset();
    f.daily = true;
    r = compose(f);
    EXPECT_TRUE(r.line.contains(" URL: http://example.org/tv START: ")) << r.line.constData();
    EXPECT_TRUE(r.line.contains(" REPEAT: Daily PROG: /usr/bin/player WND: "))
        << r.line.constData();
}

// With protocol 2 and a file time of 3600, a 1:30 duration is refused and 01:00:00 is offered
// instead. A file time of 0 lifts the rule.
TEST_F(Compose, DvdRecordingsKeepTheRecordersTime) {
    writeSettings(2, 3600);
    EditorFields f = eveningNews();
    ComposeResult r = compose(f);
    EXPECT_FALSE(r.saved);
    ASSERT_TRUE(r.correctedDuration);
    EXPECT_EQ(*r.correctedDuration, QByteArray("01:00:00"));
    EXPECT_EQ(world.shownMessages(),
              QStringList{"When DVD video format is used the recording duration must be the same "
                          "as the recording time specified in Pellora Video Settings."});
    f.duration = "01:00:00";
    EXPECT_TRUE(compose(f).saved);
    // Unlimited DVD recordings and other formats take any duration.
    writeSettings(2, 0);
    EXPECT_TRUE(compose(eveningNews()).saved);
    // Without the settings file the rule is skipped after its message.
    QFile::remove(settingsPath());
    world.clearShownMessages();
    EXPECT_TRUE(compose(eveningNews()).saved);
    EXPECT_EQ(world.shownMessages(), QStringList{"Cannot read settings"});
}

// A schedule folder with a list in it.
class List : public ::testing::Test {
protected:
    QString folder() const { return world.root(); }
    QString file() const { return folder() + QStringLiteral("/schedule.log"); }
    // The fields run name, address, start, end, repeat, program, window. The repeat text keeps its
    // leading space, which is why "REPEAT:  Once" carries two spaces.
    static EntryTexts entry(const char* name, const char* repeat = " Once") {
        return {name,   "", "Mar 05,2010 08:00:00 PM", "Mar 05,2010 09:30:00 PM",
                repeat, "", "100,100,740,580"};
    }
    TempWorld world;
};

// Merging a new name appends a line. Merging a known name replaces that line in place, and every
// line is written out again in the same order.
TEST_F(List, SameNameReplacesAndRewritesEveryLine) {
    ScheduleList list(folder());
    ASSERT_TRUE(list.load()); // creates the file
    list.merge(entry("Evening news"));
    list.merge(entry("Late film", " Daily"));
    EXPECT_EQ(TempWorld::readFile(file()),
              appendFormLine(entry("Evening news")) + appendFormLine(entry("Late film", " Daily")));
    EntryTexts changed = entry("Evening news");
    changed.window = "0,0,320,240";
    list.merge(changed);
    const QByteArray expected =
        "Evening news URL:  START: Mar 05,2010 08:00:00 PM END: Mar 05,2010 09:30:00 PM REPEAT:  "
        "Once PROG:  WND: 0,0,320,240\r\n"
        "Late film URL:  START: Mar 05,2010 08:00:00 PM END: Mar 05,2010 09:30:00 PM REPEAT:  "
        "Daily PROG:  WND: 100,100,740,580\r\n";
    EXPECT_EQ(TempWorld::readFile(file()), expected);
    // Both read back: the list's rows and the engine's entries.
    ASSERT_TRUE(list.load());
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[0].texts.window, QByteArray("0,0,320,240"));
    // The engine accepts the repeat text with its leading space and still reads Once and Daily.
    const PassEntries pass = extractEntries(expected);
    ASSERT_EQ(pass.entries.size(), 2);
    EXPECT_EQ(pass.entries[0].repeat.mode, RepeatMode::Once);
    EXPECT_EQ(pass.entries[1].repeat.mode, RepeatMode::Daily);
    EXPECT_FALSE(pass.bad);
}

// The third line has no CRLF at the end of the file. After the delete, the remaining lines must be
// untouched down to the missing terminator.
TEST_F(List, DeletingTheMiddleOfThreeKeepsTheOthersByteForByte) {
    const QByteArray first = "First URL:  START: a END: b REPEAT: Once PROG:  WND: 1,1,9,9\r\n";
    const QByteArray second = "Second URL:  START: a END: b REPEAT: Once PROG:  WND: 1,1,9,9\r\n";
    // Not a row of its own (no markers), kept as it is.
    const QByteArray note = "# a note that is no entry at all\r\n";
    const QByteArray third = "Third URL:  START: a END: b REPEAT:  Daily PROG: x WND: 2,2,8,8";
    ASSERT_TRUE(TempWorld::writeFile(file(), first + second + note + third));
    ScheduleList list(folder());
    ASSERT_TRUE(list.load());
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_TRUE(list.removeRows({1}));
    EXPECT_EQ(TempWorld::readFile(file()), first + note + third);
    // Deleting leaves no s1.txt behind in the schedule folder.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/s1.txt")));
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[1].texts.name, QByteArray("Third"));
    // An entry added now starts a line of its own.
    list.merge(entry("Fourth"));
    EXPECT_TRUE(
        TempWorld::readFile(file()).endsWith(third + "\r\n" + appendFormLine(entry("Fourth"))));
}

TEST_F(List, RowsKeepFieldsTheLineDoesNotCarry) {
    const QByteArray bytes = "Full URL: u START: s END: e REPEAT: Once PROG: p WND: 1,2,3,4\r\n"
                             "short\r\n"
                             "Half URL: v PROG: q WND: 5,6,7,8\r\n"
                             "No window URL: w START: s END: e REPEAT: Once PROG: p\r\n";
    const QList<ListRow> rows = rowsFromFile(bytes);
    // Only Full and Half become rows. "short" and the line without a WND marker give none. Half is
    // a row even though it lacks START, END and REPEAT.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].line, 2);
    EXPECT_EQ(rows[1].texts.name, QByteArray("Half"));
    EXPECT_EQ(rows[1].texts.address, QByteArray());  // " START: " does not follow
    EXPECT_EQ(rows[1].texts.start, QByteArray("s")); // kept from the line before
    EXPECT_EQ(rows[1].texts.program, QByteArray("q"));
}

// The file lies in a folder that does not exist, so loading fails. The message carries the full
// file path.
TEST_F(List, UnreadableFileGivesItsMessage) {
    ScheduleList list(world.root() + QStringLiteral("/missing/folder"));
    EXPECT_FALSE(list.load());
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot open the scheduler file %1/missing/folder/"
                                         "schedule.log. Probably there are no scheduled recordings")
                              .arg(world.root())});
}

// A missing file and a blank-only file both fail, each with its own message. A line with any
// content succeeds even though it is incomplete, and it adds no message.
TEST(EngineReader, FileCopyMessages) {
    TempWorld world;
    const QString path = world.root() + QStringLiteral("/schedule.log");
    QByteArray copy;
    EXPECT_FALSE(readScheduleFileCopy(path, copy));
    ASSERT_TRUE(TempWorld::writeFile(path, "\r\n"));
    EXPECT_FALSE(readScheduleFileCopy(path, copy));
    ASSERT_TRUE(TempWorld::writeFile(path, "a URL: b START: c\r\n"));
    EXPECT_TRUE(readScheduleFileCopy(path, copy));
    EXPECT_EQ(
        world.shownMessages(),
        (QStringList{QStringLiteral("Cannot open scheduler file %1. Cannot continue").arg(path),
                     QStringLiteral("There are no scheduled recordings")}));
}

// A last line without CRLF is not read. The window field ends at the carriage return. "Mon Fri"
// becomes Weekly with days 1 and 5 set.
TEST(EngineReader, WindowBeforeACarriageReturnAndTheLineRules) {
    const QByteArray good =
        "Evening news URL:  START: Mar 05,2010 08:00:00 PM END: Mar 05,2010 09:30:00 PM REPEAT: "
        "Mon Fri PROG:  WND: 100,100,740,580\r\n";
    PassEntries pass = extractEntries(good + good + "unfinished last line");
    ASSERT_EQ(pass.entries.size(), 2);
    const ExtractedEntry& e = pass.entries[0];
    EXPECT_EQ(e.texts.window, QByteArray("100,100,740,580"));
    const WindowRect r = readWindowRect(e.texts.window);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{100, 100, 740, 580}));
    EXPECT_EQ(e.repeat.mode, RepeatMode::Weekly);
    EXPECT_EQ(e.repeat.days, DaySet("0100010"));
    EXPECT_EQ(e.start, at(2010, 3, 5, 20, 0));
    EXPECT_EQ(e.end, at(2010, 3, 5, 21, 30));
    // Entry line numbers count from 0.
    EXPECT_EQ(pass.entries[1].line, 1);
}

// Each case pairs an input with the expected entry count and bad flag. Every entry read, whatever
// the damage, must keep its window and name under the limits and its line under the line cap.
TEST(EngineReader, DamagedFiles) {
    const QByteArray good =
        "Good URL:  START: Mar 05,2010 08:00:00 PM END: Mar 05,2010 09:30:00 PM REPEAT: Once "
        "PROG:  WND: 1,1,9,9\r\n";
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += good;
    QByteArray huge = good;
    // 10240 bytes are added in front of the name and 10240 more inside the window field. Both
    // lines are still read, with their texts held under the limits.
    huge.insert(0, QByteArray(10240, 'n'));
    huge.replace("WND: ", "WND: " + QByteArray(10240, '7'));
    QByteArray binary;
    // 64 KiB of a fixed byte pattern. Only the limits and the bad flag are checked for it.
    for (int i = 0; i < 65536; ++i)
        binary += char((i * 7919) % 256);
    struct Case {
        const char* what;
        QByteArray bytes;
        int entries;
        bool bad;
    } cases[] = {
        {"end before start ends the pass",
         "X URL:  END: e START: s REPEAT: Once PROG:  WND: 1,1,9,9\r\n" + good, 0, false},
        {"a good line, then markers out of order",
         good + "X URL:  START: s REPEAT: Once END: e PROG:  WND: 1,1,9,9\r\n" + good, 1, false},
        {"repeat without program marker", "X URL:  START: s END: e REPEAT: Once WND: 1\r\n" + good,
         1, true},
        {"300 lines", many, 300, false},
        {"10 KB lines", huge + huge, 2, false},
        {"binary", binary, -1, false},
        {"blank lines", "\r\n\r\n\r\n\r\n\r\n\r\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PassEntries pass = extractEntries(c.bytes);
        // A count of -1 means the number of entries is not checked.
        if (c.entries >= 0) {
            EXPECT_EQ(pass.entries.size(), c.entries);
        }
        EXPECT_EQ(pass.bad, c.bad);
        for (const ExtractedEntry& e : pass.entries) {
            EXPECT_LT(e.texts.window.size(), kWindowLimit);
            EXPECT_LT(e.texts.name.size(), kTextLimit);
            EXPECT_LT(e.line, kMaxScheduleLines);
        }
        // The list parser must also get through every damaged input. Only that it returns is
        // checked.
        rowsFromFile(c.bytes); // the list reads it too
    }
}

// An occurrence runs from its start, inclusive, to its end, exclusive. Repeating entries are moved
// to the day that contains now, or for overnight spans to the day before. Weekly entries are moved
// only to their listed days, and no entry is moved before its first date.
TEST(Occurrences, RepeatingEntriesComeToToday) {
    // Sunday 6 December 2026 is a week before Sunday the 13th.
    auto entry = [](LocalTime start, LocalTime end, const char* repeat) {
        ExtractedEntry e;
        e.start = start;
        e.end = end;
        e.repeat = readRepeat(repeat);
        return e;
    };
    const ExtractedEntry daily = entry(at(2026, 12, 6, 6, 0), at(2026, 12, 6, 6, 30), "Daily");
    const ExtractedEntry monFri = entry(at(2026, 12, 7, 6, 0), at(2026, 12, 7, 6, 30), " Mon Fri");
    const ExtractedEntry overnight =
        entry(at(2026, 12, 6, 23, 30), at(2026, 12, 7, 0, 30), " Daily");
    const ExtractedEntry overnightFri =
        entry(at(2026, 12, 4, 23, 30), at(2026, 12, 5, 0, 30), " Fri");
    const ExtractedEntry once = entry(at(2026, 12, 6, 6, 0), at(2026, 12, 6, 6, 30), " Once");
    const ExtractedEntry future = entry(at(2026, 12, 20, 6, 0), at(2026, 12, 20, 6, 30), "Daily");
    struct Case {
        const char* what;
        const ExtractedEntry* entry;
        LocalTime now;
        bool running;
    } cases[] = {
        {"daily, today", &daily, at(2026, 12, 13, 6, 10), true},
        {"daily, before today's", &daily, at(2026, 12, 13, 5, 59), false},
        {"daily, after today's", &daily, at(2026, 12, 13, 6, 30), false},
        {"weekly on a Friday", &monFri, at(2026, 12, 11, 6, 0), true},
        {"weekly on a Monday", &monFri, at(2026, 12, 14, 6, 29, 59), true},
        {"weekly never on a Sunday", &monFri, at(2026, 12, 13, 6, 10), false},
        {"weekly on a Tuesday", &monFri, at(2026, 12, 8, 6, 10), false},
        {"overnight, second night before midnight", &overnight, at(2026, 12, 8, 23, 45), true},
        {"overnight, second night after midnight", &overnight, at(2026, 12, 9, 0, 10), true},
        {"overnight, in the afternoon", &overnight, at(2026, 12, 9, 15, 0), false},
        {"overnight weekly, next Friday night", &overnightFri, at(2026, 12, 12, 0, 20), true},
        {"overnight weekly, Saturday night", &overnightFri, at(2026, 12, 12, 23, 45), false},
        {"once, a week later", &once, at(2026, 12, 13, 6, 10), false},
        {"once, on its day", &once, at(2026, 12, 6, 6, 10), true},
        {"daily, before its first day", &future, at(2026, 12, 13, 6, 10), false},
        {"daily, on its first day", &future, at(2026, 12, 20, 6, 10), true},
    };
    for (const Case& c : cases) {
        const Occurrence o = occurrenceAt(*c.entry, c.now);
        // Half-open range: at 6:30 a 6:00–6:30 occurrence is over, while 6:29:59 still counts.
        const bool running = o.start.isValid() && !(c.now < o.start) && c.now < o.end;
        EXPECT_EQ(running, c.running) << c.what;
        if (running) {
            // A moved occurrence keeps the entry's length. For example, overnight spans stay 3600
            // s across midnight.
            EXPECT_EQ(o.start.secsTo(o.end), c.entry->start.secsTo(c.entry->end)) << c.what;
        }
    }
}

} // namespace
