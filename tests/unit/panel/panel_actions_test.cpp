// The panel's fixed sequences: the close order, playing the last recording
// with its fall-backs, dropped files, and the first tick's choices.

#include "recorder/panel/panelactions.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace recorder;

namespace {

// Records the steps of the close operation in the order they run.
struct CloseWorld {
    // Returned by the recording hook and cleared by stopRecordingGraph, so hooks asked after the
    // graph stops see an idle program.
    bool recording = false;
    bool hiddenWindow = false;
    // With this false the close skips endCaptureProcess, which is why the recording test's step
    // list has no "ScreenCap" entry.
    bool captureProcess = false;
    bool holdCaptureEnd = false;        // the capture process goes only when told
    std::function<void()> captureEnded; // then: the rest of the close
    // Each hook appends its step name, and the tests compare the whole list, so order and
    // duplicates both count.
    QStringList steps;
    QStringList messages;

    // Every hook captures this, so the returned CloseSteps is only valid while the world lives;
    // each call reads the fields as they are at that moment.
    CloseSteps hooks() {
        CloseSteps s;
        s.recording = [this] { return recording; };
        s.closeRecordStopWindow = [this] { steps << "RECORD_STOP"; };
        s.message = [this](const QString& text) { messages << text; };
        s.hiddenCapturedWindow = [this] { return hiddenWindow; };
        s.toggleCapturedWindow = [this] { steps << "show captured window"; };
        s.captureProcessRunning = [this] { return captureProcess; };
        // Calling then() at once models a capture process that is already gone; keeping it in
        // captureEnded models one that is still finishing, so the remaining steps must wait for
        // the test to call it.
        s.endCaptureProcess = [this](std::function<void()> then) {
            steps << "ScreenCap";
            if (holdCaptureEnd)
                captureEnded = std::move(then);
            else
                then();
        };
        s.closeLevelMeter = [this] { steps << "Tuldra"; };
        // Setting recording back to false lets later steps and later close calls see the recording
        // as stopped.
        s.stopRecordingGraph = [this] {
            steps << "stop recording";
            recording = false;
        };
        s.closeHelpers = [this] { steps << "helpers"; };
        s.closeScheduler = [this] { steps << "Scheduler"; };
        s.unregisterFilters = [this] { steps << "unregister"; };
        s.endProcess = [this] { steps << "end"; };
        return s;
    }
};

} // namespace

// With a hidden captured window and a running capture process, an idle close calls each step hook
// once and in a fixed order: close the record-stop window, show the window, end capture, close the
// level meter, then helpers, scheduler, filters and the process.
TEST(PanelClose, IdleCloseRunsEveryStepInOrderOnce) {
    CloseWorld world;
    world.hiddenWindow = true;
    world.captureProcess = true;
    CloseState state;
    EXPECT_TRUE(runCloseOperation(state, world.hooks()));
    EXPECT_EQ(world.steps, (QStringList{"RECORD_STOP", "show captured window", "ScreenCap",
                                        "Tuldra", "helpers", "Scheduler", "unregister", "end"}));
    EXPECT_TRUE(world.messages.isEmpty());
    // A close request arriving while the program ends does nothing.
    world.steps.clear();
    // The CloseState from the first close now marks the program as ending, so the call returns
    // false and no hook runs.
    EXPECT_FALSE(runCloseOperation(state, world.hooks()));
    EXPECT_TRUE(world.steps.isEmpty());
}

// The first close during a recording closes only the record-stop window, shows one message, and
// leaves Exiting false. The same CloseState then lets a second close go through without asking
// again, closing the level meter before the recording graph is stopped.
TEST(PanelClose, DuringARecordingTheFirstCloseIsRefusedAndTheSecondStopsAndEnds) {
    CloseWorld world;
    world.recording = true;
    CloseState state;
    EXPECT_FALSE(runCloseOperation(state, world.hooks()));
    EXPECT_EQ(world.messages, QStringList{"Recording is active. Please stop recording."});
    EXPECT_EQ(world.steps, QStringList{"RECORD_STOP"});
    EXPECT_FALSE(state.Exiting);

    world.steps.clear();
    EXPECT_TRUE(runCloseOperation(state, world.hooks()));
    EXPECT_EQ(world.messages.size(), 1) << "asked once";
    EXPECT_EQ(world.steps, (QStringList{"RECORD_STOP", "Tuldra", "stop recording", "helpers",
                                        "Scheduler", "unregister", "end"}));
}

// Holding the capture-end continuation shows the remaining steps do not run until the process has
// gone, for both an idle close and a confirmed close during a recording.
TEST(PanelClose, TheStepsAfterTheCaptureProcessWaitUntilItHasGone) {
    struct Case {
        const char* name;
        bool recording;
        QStringList rest;
    } cases[] = {
        {"idle", false, {"Tuldra", "helpers", "Scheduler", "unregister", "end"}},
        {"confirmed during a recording",
         true,
         {"Tuldra", "stop recording", "helpers", "Scheduler", "unregister", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWorld world;
        world.recording = c.recording;
        world.captureProcess = true;
        world.holdCaptureEnd = true;
        CloseState state;
        // With this set, the recording case runs the full close with no message, which the check
        // on messages below confirms.
        state.ExitRequested = c.recording; // the close was confirmed
        EXPECT_TRUE(runCloseOperation(state, world.hooks()));
        const QStringList begun{"RECORD_STOP", "ScreenCap"};
        EXPECT_EQ(world.steps, begun);
        // Another close request while the capture process finishes does nothing.
        EXPECT_FALSE(runCloseOperation(state, world.hooks()));
        EXPECT_EQ(world.steps, begun);
        ASSERT_TRUE(world.captureEnded);
        // Running the held continuation finishes the close: the remaining steps follow the two
        // already begun.
        world.captureEnded();
        EXPECT_EQ(world.steps, begun + c.rest);
        EXPECT_TRUE(world.messages.isEmpty());
    }
}

// The recording is tried as a document, then with the player program, then by opening its folder,
// each tried only when the one before fails. An empty last recording opens the list instead. While
// recording, protocol 1 is refused but the protocol 0 ".mpg" case still opens.
TEST(PanelPlay, LastRecordingFallsBackStepByStep) {
    struct Case {
        const char* name;
        bool recording;
        int protocol;
        const char* last;
        bool documentOpens, playerRuns, folderOpens;
        PlayOutcome outcome;
    } cases[] = {
        {"idle, opens", false, 1, "/v/a.wmv", true, true, true, PlayOutcome::Opened},
        {"no handler: player", false, 1, "/v/a.wmv", false, true, true, PlayOutcome::PlayerStarted},
        {"no player: folder", false, 1, "/v/a.wmv", false, false, true, PlayOutcome::FolderOpened},
        {"nothing works", false, 1, "/v/a.wmv", false, false, false, PlayOutcome::Failed},
        {"no last recording: list", false, 1, "", true, true, true, PlayOutcome::ListOpened},
        {"recording refuses", true, 1, "/v/a.wmv", true, true, true, PlayOutcome::Refused},
        {"recording MPEG-2 plays", true, 0, "/v/a.mpg", true, true, true, PlayOutcome::Opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        PlaySteps s;
        // The lambdas capture the loop's case by reference, which holds because playLastRecording
        // runs within the same iteration.
        s.recording = [&] { return c.recording; };
        s.protocol = [&] { return c.protocol; };
        s.lastRecording = [&] { return QString::fromLatin1(c.last); };
        s.openRecordingsList = [&] { calls << "list"; };
        s.openDocument = [&](const QString& path) {
            calls << "open " + path;
            return c.documentOpens;
        };
        s.playerProgram = [] { return QStringLiteral("/opt/player"); };
        s.runPlayer = [&](const QString& program, const QString& path) {
            calls << program + " " + path;
            return c.playerRuns;
        };
        s.recordingFolder = [] { return QStringLiteral("/v"); };
        s.openFolder = [&](const QString& folder) {
            calls << "folder " + folder;
            return c.folderOpens;
        };
        // Both sides are cast to int so a mismatch prints as a number.
        EXPECT_EQ(int(playLastRecording(s)), int(c.outcome));
        // Only the case where everything fails checks the calls, proving all three fall-backs run
        // in order with the recording path, player program and folder.
        if (c.outcome == PlayOutcome::Failed) {
            EXPECT_EQ(calls, (QStringList{"open /v/a.wmv", "/opt/player /v/a.wmv", "folder /v"}));
        }
    }
}

// Only the first URL of a drop is used, and the status text names just its file name, spaces kept.
TEST(PanelDrop, TheFirstOfSeveralFilesIsTaken) {
    const QList<QUrl> several{QUrl::fromLocalFile("/home/u/Videos/first clip.mp4"),
                              QUrl::fromLocalFile("/home/u/Videos/second.mp4")};
    ASSERT_EQ(firstDroppedFile(several), QStringLiteral("/home/u/Videos/first clip.mp4"));
    EXPECT_EQ(droppedFileStatus(*firstDroppedFile(several)),
              QStringLiteral("Play: first clip.mp4"));
    // An empty drop and a non-local URL both give no file.
    EXPECT_FALSE(firstDroppedFile({}));
    EXPECT_FALSE(firstDroppedFile({QUrl("https://example.org/a.mp4")}));
}

// Each case pairs six facts with its name. Judging by the names, the fourth fact picks the
// basic-theme job: 2 gives BasicTheme whether or not the welcome was seen, and 1 gives a welcome
// but no theme job. A true first fact (background mode) gives BackgroundModeCheck, unless the
// third fact is also true.
TEST(PanelFirstTick, WelcomeDialogsAndThemeSwitcher) {
    struct Case {
        const char* name;
        FirstTickFacts facts;
        bool welcome, otherWelcome;
        std::optional<ThemeJob> theme;
    } cases[] = {
        {"nothing wanted", {false, true, false, 0, false, false}, false, false, std::nullopt},
        {"basic theme at every start, first welcome",
         {false, true, false, 2, true, false},
         true,
         false,
         ThemeJob::BasicTheme},
        {"basic theme at every start, welcome seen",
         {false, true, false, 2, true, true},
         false,
         false,
         ThemeJob::BasicTheme},
        {"basic theme once with welcome",
         {false, true, false, 1, true, false},
         true,
         false,
         std::nullopt},
        {"welcome without basic theme",
         {false, true, false, 0, true, false},
         false,
         true,
         std::nullopt},
        {"background mode checks the theme",
         {true, true, false, 2, true, false},
         false,
         false,
         ThemeJob::BackgroundModeCheck},
        {"background mode on Windows 8",
         {true, true, true, 0, false, false},
         false,
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirstTickChoice choice = firstTickChoice(c.facts);
        EXPECT_EQ(choice.welcome, c.welcome);
        EXPECT_EQ(choice.otherWelcome, c.otherWelcome);
        // The optional is compared whole, so std::nullopt must mean that no theme job is started.
        EXPECT_EQ(choice.themeSwitcher, c.theme);
    }
}
