#pragma once
// The panel's operations that are a fixed sequence of steps: closing the
// program, playing the last recording with its fall-backs, taking a dropped
// file, and what the first tick shows or starts. Each step is reached
// through a hook, so the order can be followed without a desktop. UI thread
// only.

#include "recorder/core/messagesenders.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace recorder {

// ---- Closing the program ---------------------------------------------------

struct CloseState {
    bool Exiting = false;       // the close has begun; later requests do nothing
    bool ExitRequested = false; // a close was refused once during this recording
};

struct CloseSteps {
    std::function<bool()> recording;
    std::function<void()> closeRecordStopWindow; // WM_CLOSE to "RECORD_STOP", when it exists
    std::function<void(const QString&)> message; // the program's message box
    std::function<bool()> hiddenCapturedWindow;  // background mode hides a captured window
    std::function<void()> toggleCapturedWindow;  // shows it again
    std::function<bool()> captureProcessRunning; // "ScreenCap" exists
    // "packet ready" (100, 0); `then` runs the rest of the close once the
    // capture process has gone (or a second has passed).
    std::function<void(std::function<void()> then)> endCaptureProcess;
    std::function<void()> closeLevelMeter;    // WM_CLOSE posted to "Tuldra"
    std::function<void()> stopRecordingGraph; // when a recording graph runs
    std::function<void()> closeHelpers;   // WM_CLOSE sent to "dvdauthor", "ScrRestore", "USonvex"
    std::function<void()> closeScheduler; // WM_CLOSE posted to "Scheduler"
    std::function<void()> unregisterFilters; // thumb-drive runs that registered them
    std::function<void()> endProcess;        // exit code 0
};

// Returns true when the program is being ended (the steps after the capture
// process's end may follow later), false when the close was refused or had
// begun already.
bool runCloseOperation(CloseState& state, const CloseSteps& steps);

// ---- Playing the last recording --------------------------------------------

struct PlaySteps {
    std::function<bool()> recording;
    std::function<int()> protocol;
    std::function<QString()> lastRecording;
    std::function<void()> openRecordingsList;
    std::function<bool(const QString& path)> openDocument; // the desktop's player for a file
    std::function<bool(const QString& program, const QString& path)> runPlayer;
    std::function<QString()> playerProgram; // the fall-back player's path
    std::function<QString()> recordingFolder;
    std::function<bool(const QString& folder)> openFolder;
};

enum class PlayOutcome { Refused, ListOpened, Opened, PlayerStarted, FolderOpened, Failed };
PlayOutcome playLastRecording(const PlaySteps& steps);

// ---- Drag and drop ---------------------------------------------------------

// The first dropped local file; nullopt when none of the drop is a file.
std::optional<QString> firstDroppedFile(const QList<QUrl>& urls);
// "Play: <file part>".
QString droppedFileStatus(const QString& path);

// ---- First tick: welcome dialogs and the theme switcher --------------------

struct FirstTickChoice {
    bool welcome = false;      // the welcome dialog (403)
    bool otherWelcome = false; // the other welcome dialog (415)
    std::optional<ThemeJob> themeSwitcher;
};

struct FirstTickFacts {
    bool backgroundMode = false; // HideWindow
    bool isVistaOrLater = true;
    bool isWindows8 = false;
    int basicTheme = 0;
    bool showStart = false;
    bool welcomeShown = false; // the welcome dialog has been shown in this run
};

FirstTickChoice firstTickChoice(const FirstTickFacts& f);

} // namespace recorder
