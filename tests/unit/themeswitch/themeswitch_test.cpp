// The theme switcher's parameters and its two jobs, against a fake desktop.

#include "themeswitch/themeswitch.h"

#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <deque>

using namespace themeswitch;
using testsupport::TempWorld;

namespace {

const QString kRecorder = QStringLiteral("Pellora Video");

// The last "-w" wins, and a flag with no value leaves the default in place. "-enab 2x" gives 2
// while "x" gives 0, so only the leading digits count.
TEST(SwitcherParameters, FlagsAndValues) {
    struct Case {
        QStringList arguments;
        const char* title;
        int mode;
    } cases[] = {
        {{"-w", "Pellora Video", "-enab", "1"}, "Pellora Video", 1},
        {{"/w", "Vantor"}, "Vantor", 0},
        {{}, "", 0},
        {{"-w"}, "", 0},
        {{"-W", "Pellora Video"}, "", 0}, // names are case-sensitive
        {{"-w", "A", "-w", "B"}, "B", 0},
        {{"-enab", "2x"}, "", 2},
        {{"-enab", "x"}, "", 0},
        {{"Pellora Video"}, "", 0}, // a value without its flag
    };
    for (const Case& c : cases) {
        const Parameters p = parseParameters(c.arguments);
        EXPECT_EQ(p.title, QString::fromLatin1(c.title)) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(p.compositionMode, c.mode) << c.arguments.join(u' ').toStdString();
    }
    // A 1200-character title is cut to kMaxTitleChars.
    EXPECT_EQ(parseParameters({QStringLiteral("-w"), QString(1200, u't')}).title.size(),
              kMaxTitleChars);
}

TEST(SwitcherParameters, MoreThanTwentyAreReportedAndIgnored) {
    TempWorld world;
    QStringList arguments;
    // Nine "-x y" pairs fill arguments 1 to 18.
    for (int i = 0; i < 9; ++i)
        arguments << QStringLiteral("-x") << QStringLiteral("y");
    arguments << QStringLiteral("-enab") << QStringLiteral("1"); // 19, 20
    arguments << QStringLiteral("-w") << kRecorder;              // 21, 22
    // "-enab 1" are arguments 19 and 20, so the mode is kept. "-w" and the title are 21 and 22, so
    // each is reported and skipped, and the title stays empty.
    const Parameters p = parseParameters(arguments);
    EXPECT_EQ(p.compositionMode, 1);
    EXPECT_EQ(p.title, QString());
    EXPECT_EQ(world.shownMessages(), (QStringList{QStringLiteral("Too many parameters 21"),
                                                  QStringLiteral("Too many parameters 22")}));
}

// Matching is exact: case and a trailing space both make a title fail.
TEST(SwitcherParameters, AcceptedTitles) {
    for (const char* title : {"Clonvy", "Quillet", "Pellora Video", "Vantor"})
        EXPECT_TRUE(isAcceptedTitle(QString::fromLatin1(title))) << title;
    for (const char* title : {"", "pellora video", "Pellora Video ", "Tarvo", "Scheduler"})
        EXPECT_FALSE(isAcceptedTitle(QString::fromLatin1(title))) << title;
}

// A desktop whose composition answers from a list, and a recorder window
// that records what it is told.
class SwitcherJobTest : public ::testing::Test {
protected:
    Environment environment() {
        Environment env;
        // Each probe takes the next scripted answer. A probe made after the script runs out reads
        // as off.
        env.compositionEnabled = [this] {
            if (composition.empty())
                return false;
            const bool on = composition.front();
            composition.pop_front();
            return on;
        };
        env.switchCompositionOff = [this] { ++switchedOff; };
        env.findWindow = [this](const QString& title) {
            // The fake recorder window exists only while recorderRunning is set, and only under
            // kRecorder's title.
            return recorderRunning && title == kRecorder;
        };
        env.sendResult = [this](const QString& title, qint64 l) {
            if (recorderRunning && title == kRecorder)
                results.append(QStringLiteral("sent %1").arg(l));
        };
        env.postResult = [this](const QString& title, qint64 l) {
            if (recorderRunning && title == kRecorder)
                results.append(QStringLiteral("posted %1").arg(l));
        };
        // Records the exit code instead of leaving the program, so a test can check that end ran
        // exactly once.
        env.end = [this](int code) { endCodes.append(code); };
        return env;
    }

    // Ticks until the switcher ends, at most `ticks` times.
    void run(ThemeSwitcher& switcher, int ticks = 10) {
        // Stops at the first tick after which the switcher has ended, or after `ticks` ticks.
        for (int i = 0; i < ticks && !switcher.ended(); ++i)
            switcher.tick();
    }

    TempWorld world;
    std::deque<bool> composition;
    bool recorderRunning = true;
    int switchedOff = 0;
    QStringList results;
    QList<int> endCodes;
};

// Traces the case "off, yes, off, no, off": tick 1 probes off, posts 2, asks, and gets "yes", so
// retries becomes 1. Tick 2 probes off, posts 2, asks, and gets "no". Then a third probe reads off
// and sends 1.
TEST_F(SwitcherJobTest, BackgroundModeCheck) {
    const QString question = QStringLiteral(
        "Background mode cannot be setup!\\n\\nRight click your desktop then click "
        "Personalize and select a Windows Aero theme.\\n\\nWoud you like to test the "
        "Background mode again ?");
    const QString enabled = QStringLiteral("Background mode successfully enabled.");
    const QString enabledAfterNo = QStringLiteral(
        "Background mode successfully enabled. Vantor will close now. Please restart the program.");
    struct Case {
        const char* what;
        std::deque<bool> composition; // answers of the composition probe, in order
        QStringList answers;
        QStringList results;
        QStringList messages;
        int retries;
    } cases[] = {
        {"on", {true}, {}, {"sent 3"}, {}, 0},
        {"off, no, still off", {false, false}, {"no"}, {"posted 2", "sent 1"}, {question}, 0},
        {"off, no, then on",
         {false, true},
         {"no"},
         {"posted 2", "sent 3"},
         {question, enabledAfterNo},
         0},
        {"off, yes, then on",
         {false, true},
         {"yes"},
         {"posted 2", "sent 3"},
         {question, enabled},
         1},
        {"off, yes, off, no, off",
         {false, false, false},
         {"yes", "no"},
         {"posted 2", "posted 2", "sent 1"},
         {question, question},
         1},
    };
    // The same fixture serves every row, so the script, results, end codes and shown messages are
    // reset before each new switcher is built.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        composition = c.composition;
        results.clear();
        endCodes.clear();
        world.clearShownMessages();
        world.answer(c.answers);
        // start() is never called, so the switcher runs only on the ticks from run().
        ThemeSwitcher switcher({kRecorder, BackgroundModeCheck}, environment());
        run(switcher);
        EXPECT_TRUE(switcher.ended());
        EXPECT_EQ(endCodes, QList<int>{0});
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(world.shownMessages(), c.messages);
        EXPECT_EQ(switcher.retries(), c.retries);
        // switchedOff is never reset between rows, so this also proves that no row switched
        // composition off.
        EXPECT_EQ(switchedOff, 0);
        // An empty script shows the switcher made exactly as many probes as the row lists.
        EXPECT_TRUE(composition.empty());
    }
}

TEST_F(SwitcherJobTest, BasicThemeSwitchesOffOnceAndWaitsForTheRecorder) {
    ThemeSwitcher switcher({kRecorder, BasicTheme}, environment());
    // The first tick switches composition off. Ticks 2 and 3 only look for the recorder, which is
    // still running.
    for (int i = 0; i < 3; ++i)
        switcher.tick();
    EXPECT_EQ(switchedOff, 1);
    EXPECT_FALSE(switcher.ended());
    // The timer is active only because the first tick restarted it.
    EXPECT_TRUE(switcher.timerActive());

    // With the recorder window gone, the next tick's lookup fails and the switcher ends with code
    // 0.
    recorderRunning = false;
    switcher.tick();
    EXPECT_TRUE(switcher.ended());
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(SwitcherJobTest, OtherModesOnlyWatchTheRecorderAndCloseEnds) {
    // Mode 2 is neither job, so each tick only looks for the recorder.
    ThemeSwitcher other({kRecorder, 2}, environment());
    other.tick();
    EXPECT_FALSE(other.ended());
    EXPECT_EQ(switchedOff, 0);
    // WM_CLOSE answers 0 and ends the switcher at once.
    EXPECT_EQ(other.windowMessage(platform::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(other.ended());
    EXPECT_EQ(endCodes, QList<int>{0});
    // Ended is ended: later ticks do nothing.
    other.tick();
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_TRUE(results.isEmpty());
}

} // namespace
