// The engine against a fake recorder and a clock the test moves: what is
// sent, when, and what stops the scheduler.

#include "scheduler/engine.h"

#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QThread>

#include <mutex>

using namespace scheduler;
using testsupport::TempWorld;
using testsupport::waitUntil;

namespace {

const QString kRecorder = QStringLiteral("Pellora Video");

// Every engine test runs on 13 December 2026, the date that line() writes into each START field,
// so only the time of day moves. For example, at(20, 0) is the 08:00:00 PM start of most entries.
LocalTime at(int h, int mi, int s = 0) {
    return makeLocalTime(QDate(2026, 12, 13), QTime(h, mi, s));
}

// What reached the fake recorder, in order.
class FakeWorld {
public:
    // Every environment hook is wired to a recorder or a controlled value. The engine calls these
    // hooks from its checking thread while the test thread reads them, so the clock, the events
    // and the status are all kept under one mutex.
    FakeWorld() {
        env.now = [this] {
            ++clockReads;
            std::lock_guard lock(mutex_);
            return now_;
        };
        // Extraction runs the real extractEntries, so parsing is not faked. The count shows how
        // many times the file copy was read out.
        env.extract = [this](const QByteArray& copy) {
            ++extractions;
            return extractEntries(copy);
        };
        // The recorder counts as open only while recorderOpen is set and the title matches
        // kRecorder exactly. Any other title is reported as closed.
        env.findWindow = [this](const QString& title) {
            return recorderOpen && title == kRecorder;
        };
        env.restoreWindow = [this](const QString&) { note(QStringLiteral("restore")); };
        env.lowerFrame = [this] { note(QStringLiteral("lower")); };
        // The bytes are decoded as little-endian UTF-16, low byte first in each pair. For example,
        // the bytes 'E', 0 give 'E'. The i + 1 < size bound drops a trailing odd byte.
        env.sendStart = [this](const QString& title, const QByteArray& utf16) {
            QString text;
            for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
                text += QChar(char16_t(uchar(utf16[i]) | uchar(utf16[i + 1]) << 8));
            note(QStringLiteral("707 to %1: %2").arg(title, text));
        };
        env.postEndNotice = [this](const QString& title) {
            note(QStringLiteral("Tarvo schedule 7,7 to %1").arg(title));
        };
        // Message boxes go through the platform call. The tests read their texts back with
        // world.shownMessages() and script the answers with world.answer().
        env.messageBox = [](const QString& text, int buttons) {
            return platform::messageBox(text, buttons);
        };
        env.setStatus = [this](const QString& status) {
            std::lock_guard lock(mutex_);
            status_ = status;
        };
    }
    void setNow(const LocalTime& now) {
        std::lock_guard lock(mutex_);
        now_ = now;
    }
    QStringList events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    QString status() {
        std::lock_guard lock(mutex_);
        return status_;
    }
    // Polls the recorded events for up to 5000 ms. It returns false on timeout, which the callers
    // turn into a failed ASSERT.
    bool waitFor(const QString& event) {
        return waitUntil([&] { return events().contains(event); }, 5000);
    }

    EngineEnvironment env;
    std::atomic<bool> recorderOpen{true};
    std::atomic<int> clockReads{0};  // one per pass of the checking thread, one per entry tick
    std::atomic<int> extractions{0}; // the file copy read out into entries

private:
    // Appending under the same lock keeps the events in the order the hooks ran, which the
    // exact-sequence checks rely on.
    void note(const QString& event) {
        std::lock_guard lock(mutex_);
        events_ << event;
    }
    std::mutex mutex_;
    LocalTime now_;
    QStringList events_;
    QString status_;
};

class Engine : public ::testing::Test {
protected:
    // The clock starts at 19:59, a minute before the 8 PM start of the usual line. Enabling
    // therefore sends nothing until a test moves the clock.
    void SetUp() override { fake.setNow(at(19, 59)); }
    // Each call overwrites the same schedule.log. It returns an engine that is not yet enabled.
    // The 10 ms tick means each QThread::msleep(100) pause covers roughly ten ticks.
    std::unique_ptr<ScheduleEngine> startEngine(const QByteArray& file) {
        const QString path = world.root() + QStringLiteral("/schedule.log");
        EXPECT_TRUE(TempWorld::writeFile(path, file));
        auto engine = std::make_unique<ScheduleEngine>(fake.env);
        engine->setScheduleFile(path);
        engine->setRecorderTitle(kRecorder);
        engine->setTick(std::chrono::milliseconds(10));
        return engine;
    }
    // Builds one CRLF-ended line with the markers in the order URL, START, END, REPEAT, PROG, WND.
    // The URL and PROG fields are left empty, which is why two spaces follow each of those
    // markers.
    static QByteArray line(const char* name, const char* start, const char* end,
                           const char* window = "100,100,740,580", const char* repeat = "Once") {
        return QByteArray(name) + " URL:  START: Dec 13,2026 " + start + " END: " + end +
               " REPEAT: " + repeat + " PROG:  WND: " + window + "\r\n";
    }
    TempWorld world;
    FakeWorld fake;
};

// sec is the whole length of the occurrence. From 8:00 PM to 9:30 PM is 90 minutes, and 90 × 60 =
// 5400.
const QString kStart =
    QStringLiteral("707 to Pellora Video: Evening news pos: 100,100,740,580 url:  pro:  sec: 5400");
const QString kEnd = QStringLiteral("Tarvo schedule 7,7 to Pellora Video");

// Nothing is sent at 19:59. The start goes out at 20:00, and the end notice waits until 21:30
// exactly. The start is preceded by a restore and a lower, and the end notice by a restore.
TEST_F(Engine, StartsAtTheStartAndNoticesTheEnd) {
    auto engine = startEngine(line("Evening news", "08:00:00 PM", "Dec 13,2026 09:30:00 PM"));
    ASSERT_TRUE(engine->enable());
    EXPECT_EQ(fake.status(), QStringLiteral("Scheduler is active"));
    // About ten ticks pass here, long enough for the engine to have acted if it were going to.
    QThread::msleep(100);
    EXPECT_TRUE(fake.events().isEmpty());
    EXPECT_FALSE(engine->anyStarted());
    fake.setNow(at(20, 0));
    ASSERT_TRUE(fake.waitFor(kStart)) << fake.events().join(u'|').toStdString();
    EXPECT_TRUE(engine->anyStarted());
    fake.setNow(at(21, 29, 59));
    QThread::msleep(100);
    EXPECT_FALSE(fake.events().contains(kEnd));
    fake.setNow(at(21, 30));
    ASSERT_TRUE(fake.waitFor(kEnd));
    EXPECT_EQ(fake.events(), (QStringList{QStringLiteral("restore"), QStringLiteral("lower"),
                                          kStart, QStringLiteral("restore"), kEnd}));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

// The engine is enabled at 20:45, partway through the occurrence. The start is still sent with
// 5400 seconds rather than the 2700 that remain.
TEST_F(Engine, EnabledLateStartsAtOnceWithTheWholeDuration) {
    fake.setNow(at(20, 45));
    auto engine = startEngine(line("Evening news", "08:00:00 PM", "Dec 13,2026 09:30:00 PM"));
    ASSERT_TRUE(engine->enable());
    ASSERT_TRUE(fake.waitFor(kStart));
    // Once started, an occurrence is sent once only.
    QThread::msleep(100);
    // Later ticks still fall inside the same occurrence, yet the start text appears exactly once.
    EXPECT_EQ(fake.events().count(kStart), 1);
}

// From 8 PM on the 13th to 9 PM on the 14th is 25 h, and 25 × 3600 = 90000. The clock is one
// second past the start, so the occurrence is already running.
TEST_F(Engine, TwentyFiveHours) {
    fake.setNow(at(20, 0, 1));
    auto engine = startEngine(line("Long", "08:00:00 PM", "Dec 14,2026 09:00:00 PM"));
    ASSERT_TRUE(engine->enable());
    ASSERT_TRUE(fake.waitFor(
        QStringLiteral("707 to Pellora Video: Long pos: 100,100,740,580 url:  pro:  sec: 90000")));
}

// The recorder is closed at the start, so the entry is cancelled with a message that names it.
// After the recorder reopens at 20:00:05, past the 20:00:02 end, nothing is sent, not even a
// restore.
TEST_F(Engine, RecorderClosedAtTheStart) {
    fake.recorderOpen = false;
    auto engine = startEngine(line("Evening news", "08:00:00 PM", "Dec 13,2026 08:00:02 PM"));
    ASSERT_TRUE(engine->enable());
    fake.setNow(at(20, 0));
    const QString message = QStringLiteral(
        "The screen capture program is not open. \"Evening news\" recording will be canceled.");
    ASSERT_TRUE(waitUntil([&] { return world.shownMessages() == QStringList{message}; }, 5000));
    fake.recorderOpen = true;
    fake.setNow(at(20, 0, 5));
    QThread::msleep(100);
    EXPECT_TRUE(fake.events().isEmpty()) << fake.events().join(u'|').toStdString();
}

// Each case makes the scheduler stop on its own. The cases are a window whose right edge of 50 is
// left of its left edge of 100, a window that does not parse, and a line without a PROG marker.
TEST_F(Engine, StoppingFaults) {
    struct Case {
        const char* what;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"inverted rectangle",
         line("Bad", "08:00:00 PM", "Dec 13,2026 09:00:00 PM", "100,100,50,500"),
         "Error in window position. Cannot continue"},
        {"no rectangle", line("Bad", "08:00:00 PM", "Dec 13,2026 09:00:00 PM", "garbage"),
         "Error in window position. Cannot continue"},
        {"repeat without program",
         "Bad URL:  START: x END: y REPEAT: Once WND: 1,1,9,9\r\n" +
             line("Good", "09:00:00 PM", "Dec 13,2026 10:00:00 PM"),
         "Error reading scheduler file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clearShownMessages();
        fake.setNow(at(20, 30));
        auto engine = startEngine(c.file);
        ASSERT_TRUE(engine->enable());
        // enable() has already returned true, so the stop happens on the checking thread
        // afterwards; the test waits for it.
        ASSERT_TRUE(waitUntil([&] { return !engine->active(); }, 5000));
        EXPECT_EQ(world.shownMessages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(fake.status(), QStringLiteral("Scheduler is disabled"));
        // Nothing more happens until it is enabled again.
        fake.setNow(at(21, 30));
        QThread::msleep(100);
        // Moving the clock to 21:30, past the good entry's start, neither shows the message again
        // nor restarts anything.
        EXPECT_EQ(world.shownMessages().size(), 1);
    }
    // None of the three files ever reaches the recorder.
    EXPECT_TRUE(fake.events().isEmpty());
}

TEST_F(Engine, DisableEndsTheTimersAndEnableReadsTheFileAgain) {
    fake.setNow(at(20, 30));
    auto engine = startEngine(line("Evening news", "08:00:00 PM", "Dec 13,2026 09:30:00 PM"));
    ASSERT_TRUE(engine->enable());
    ASSERT_TRUE(fake.waitFor(kStart));
    // Disabling clears the started state, so no end notice follows at 21:30 even though the
    // occurrence had been started.
    engine->disable();
    EXPECT_FALSE(engine->anyStarted());
    EXPECT_EQ(fake.status(), QStringLiteral("Scheduler is disabled"));
    fake.setNow(at(21, 30));
    QThread::msleep(100);
    EXPECT_FALSE(fake.events().contains(kEnd));
    // An empty file now: enabling fails with its message.
    ASSERT_TRUE(TempWorld::writeFile(world.root() + QStringLiteral("/schedule.log"), "\r\n"));
    EXPECT_FALSE(engine->enable());
    EXPECT_FALSE(engine->active());
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("There are no scheduled recordings")});
}

// Only entry 150 is due at 8 PM. The others start at 11 PM, alternating between Daily and every
// weekday listed.
TEST_F(Engine, ALongScheduleIsReadOutOncePerEnablingAndCheckedEveryTick) {
    // 300 entries, none due but one near the end of the lines the engine
    // looks at; the file changes on disk while the scheduler runs.
    QByteArray file;
    for (int i = 0; i < 300; ++i)
        file += i == 150 ? line("Evening news", "08:00:00 PM", "Dec 13,2026 09:30:00 PM")
                         : line(QByteArray("Entry " + QByteArray::number(i)).constData(),
                                "11:00:00 PM", "Dec 13,2026 11:30:00 PM", "100,100,740,580",
                                i % 2 ? "Daily" : "Mon Tue Wed Thu Fri Sat Sun");
    auto engine = startEngine(file);
    ASSERT_TRUE(engine->enable());
    // Twenty clock reads mean many checking passes have run, yet the file has been read out only
    // once.
    ASSERT_TRUE(waitUntil([&] { return fake.clockReads >= 20; }, 5000));
    EXPECT_EQ(fake.extractions, 1) << "passes: " << fake.clockReads;
    // The file is replaced while the scheduler runs. The start at 20:00 still comes from the
    // entries read when it was enabled.
    ASSERT_TRUE(TempWorld::writeFile(world.root() + QStringLiteral("/schedule.log"),
                                     line("Other", "08:00:00 PM", "Dec 13,2026 09:30:00 PM")));
    fake.setNow(at(20, 0));
    ASSERT_TRUE(fake.waitFor(kStart)) << fake.events().join(u'|').toStdString();
    EXPECT_EQ(fake.extractions, 1);

    // The next enabling reads the file as it is then.
    engine->disable();
    ASSERT_TRUE(engine->enable());
    ASSERT_TRUE(fake.waitFor(
        QStringLiteral("707 to Pellora Video: Other pos: 100,100,740,580 url:  pro:  sec: 5400")));
    // Re-enabling reads the new file. The "Other" entry starts, and the extraction count rises to
    // 2.
    EXPECT_EQ(fake.extractions, 2);
}

// The name is stored in the locale code page. sec is the whole span: 20:00:00 to 20:00:15 gives
// 15.
TEST_F(Engine, CommandTextIsCutAndCarriesTheLocaleText) {
    EntryRecord r;
    r.start = at(20, 0);
    r.end = at(20, 0, 15);
    r.name = platform::toAnsi(QStringLiteral("Nachrichten \u00fcber"));
    r.window = "0,0,320,240";
    r.address = "http://example.org";
    r.program = "/usr/bin/Player";
    // The command is converted back from the locale code page, so the non-ASCII character must
    // survive the round trip.
    EXPECT_EQ(platform::fromAnsi(startCommandText(r)),
              QStringLiteral("Nachrichten \u00fcber pos: 0,0,320,240 url: http://example.org pro: "
                             "/usr/bin/Player sec: 15"));
}

} // namespace
