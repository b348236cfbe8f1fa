// Waiting for a window of another program without blocking: the answer
// comes when the title is taken or given up on the bus, or at the end of the
// time allowed, and not at all once the one who waits has gone.

#include "platform/bus/windowbus.h"
#include "platform/bus/windowwait.h"
#include "tests/support/programrunner.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <optional>

using testsupport::waitUntil;

namespace {

// Answers 0 to everything. It exists only because an OwnedTitle needs a handler.
struct Quiet : platform::WindowHandler {
    qint64 windowMessage(platform::MessageId, qint64, qint64) override { return 0; }
};

// Each case sets whether the title is owned beforehand, when a timer flips that, and the timeout.
// It then checks whether the answer came during the call, its value, its timing, and that it came
// exactly once.
TEST(WindowWait, AnswersWhenTheTitleChangesOrTheTimeIsUp) {
    enum class Wait { Shows, Gone };
    struct Case {
        const char* name;
        Wait wait;
        bool ownedBefore;
        int changeAfterMs; // the title is taken or given up then; -1: never
        int timeoutMs;
        bool answer;
        bool atOnce; // before whenWindow...() returns
    } cases[] = {
        {"shows: there already", Wait::Shows, true, -1, 5000, true, true},
        {"shows: comes later", Wait::Shows, false, 300, 5000, true, false},
        {"shows: never comes", Wait::Shows, false, -1, 400, false, false},
        {"shows: comes too late", Wait::Shows, false, 1500, 400, false, false},
        {"gone: not there", Wait::Gone, false, -1, 5000, true, true},
        {"gone: goes later", Wait::Gone, true, 300, 5000, true, false},
        {"gone: stays", Wait::Gone, true, -1, 400, false, false},
    };
    const QString title = QStringLiteral("Window wait test");
    Quiet handler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recreated for each case, so ownership never carries over from the previous one.
        std::unique_ptr<platform::OwnedTitle> owned;
        if (c.ownedBefore) {
            owned = std::make_unique<platform::OwnedTitle>(title, &handler);
            ASSERT_TRUE(owned->ok());
        }
        // The context belongs to one case: the flip timer and the wait are tied to it, and both
        // end with this iteration.
        QObject context;
        if (c.changeAfterMs >= 0)
            QTimer::singleShot(c.changeAfterMs, &context, [&] {
                if (owned)
                    owned.reset();
                else
                    owned = std::make_unique<platform::OwnedTitle>(title, &handler);
            });
        std::optional<bool> answer;
        int answers = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 answeredAt = -1;
        const auto done = [&](bool result) {
            answer = result;
            ++answers;
            answeredAt = clock.elapsed();
        };
        if (c.wait == Wait::Shows)
            platform::whenWindowShows(title, c.timeoutMs, &context, done);
        else
            platform::whenWindowGone(title, c.timeoutMs, &context, done);
        // When the state already matches, the answer must be given inside the whenWindow call
        // itself.
        EXPECT_EQ(answer.has_value(), c.atOnce);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, c.timeoutMs + 3000));
        EXPECT_EQ(*answer, c.answer);
        if (c.answer && !c.atOnce) {
            // Told when the title changed, not at the end of the time allowed.
            EXPECT_GE(answeredAt, c.changeAfterMs - 50);
            // Less than half the timeout, so an answer that came from the timeout path would fail
            // here.
            EXPECT_LT(answeredAt, c.timeoutMs / 2);
        }
        if (!c.answer) {
            // An answer on timeout may come at most 50 ms early.
            EXPECT_GE(answeredAt, c.timeoutMs - 50);
        }
        // Answered once, whatever happens afterwards.
        waitUntil([] { return false; }, 300);
        // In the too-late case, the wait also runs past the moment the title is taken: 1500 - 400
        // = 1100 ms more. A second answer caused by that change would then be counted.
        if (c.changeAfterMs > c.timeoutMs)
            waitUntil([] { return false; }, c.changeAfterMs - c.timeoutMs);
        EXPECT_EQ(answers, 1);
        owned.reset();
        // The next case must start without the title, so the loop waits until it is really gone
        // from the bus.
        ASSERT_TRUE(waitUntil([&] { return !platform::findWindow(title); }, 3000));
    }
}

// The waiter's context is destroyed before the title is taken. Within 800 ms the callback must not
// run, even though the title appears.
TEST(WindowWait, NoAnswerOnceTheWaiterHasGone) {
    const QString title = QStringLiteral("Window wait test, waiter gone");
    Quiet handler;
    bool answered = false;
    {
        QObject context;
        platform::whenWindowShows(title, 300, &context, [&](bool) { answered = true; });
    }
    std::unique_ptr<platform::OwnedTitle> owned =
        std::make_unique<platform::OwnedTitle>(title, &handler);
    ASSERT_TRUE(owned->ok());
    waitUntil([&] { return answered; }, 800);
    EXPECT_FALSE(answered);
}

TEST(WindowWait, WaitingHereHandlesEventsUntilTheWaitHasEnded) {
    const QString title = QStringLiteral("Window wait test, here");
    Quiet handler;
    std::unique_ptr<platform::OwnedTitle> owned;
    QObject owner;
    QTimer::singleShot(200, &owner,
                       [&] { owned = std::make_unique<platform::OwnedTitle>(title, &handler); });
    std::optional<bool> shown;
    QElapsedTimer clock;
    clock.start();
    // waitHere hands the lambda a context and a finished callback, and keeps handling events until
    // finished is called. The 200 ms timer that takes the title runs during that.
    platform::waitHere([&](QObject* context, std::function<void()> finished) {
        platform::whenWindowShows(title, 5000, context, [&shown, finished](bool result) {
            shown = result;
            finished();
        });
    });
    // Returned with the answer: the timer that made the window ran meanwhile.
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(*shown);
    // The lower bound shows the answer waited for the timer. The upper bound shows it did not wait
    // for the 5 s timeout.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 2500);
}

} // namespace
