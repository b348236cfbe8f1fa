#pragma once
// What the recorder sends to the other programs, and how it starts the
// scheduler and the theme switcher. Every sender looks for the peer's window
// right before sending and does nothing when it is not there. Requests that
// the peer act and go away are posted; commands whose completion the
// recorder waits for are sent. UI thread only, unless said otherwise.

#include "platform/bus/windowmessages.h"

#include <QString>

#include <functional>

class QObject;

namespace recorder {

// Sends (waits for the answer) when a window titled `title` exists; false
// when it does not. `result` receives the answer. Thread-safe.
bool sendToPeer(const QString& title, platform::MessageId message, qint64 wParam, qint64 lParam,
                qint64* result = nullptr);
// Posts when a window titled `title` exists; false when it does not.
// Thread-safe.
bool postToPeer(const QString& title, platform::MessageId message, qint64 wParam, qint64 lParam);

// To the capture process "ScreenCap".
bool askCaptureProcessToEnd();               // "screen capture message" 100, 0 (posted)
bool sendCaptureProcessCommand(int command); // 600 or 700 with 500 (sent)
bool sendPacketReadyEnd();                   // "packet ready" 100, 0 at shut-down (posted)
// To the screen restorer "ScrRestore": 8/7, 7/8 or 7/7 (posted).
bool tellScreenRestorer(qint64 wParam, qint64 lParam);
// To the panel itself: "update Tarvo" 0, 0 resets and redraws the level meter (sent).
bool resetLevelMeter();
// To the level meter "Tuldra": "Tarvo message" 5, the output volume 0..100 (posted).
bool tellLevelMeterVolume(int volume);

// ---- The scheduler ---------------------------------------------------------

// At the panel's first tick: when `Scheduler` is 1 and no window "Scheduler"
// exists, opens ".\schedule.exe" minimised, with no arguments; a failed start
// gives "Cannot open the scheduler (file schedule.exe)".
void startSchedulerAtStartup();

// The argument line of "Open now":
// -w "<title>" -file "<name>" -pos "<position>" -fmt <protocol> -dur "<hh:mm:ss>" -dir "<data
// folder>"
QString schedulerArgumentLine(const QString& title, const QString& name, const QString& position,
                              int protocol, const QString& duration, const QString& dataFolder);

// The settings dialog's "Open now": restores a running scheduler; otherwise
// sets RequestedFile (the name box's text, "PLQap" when empty) and
// RequestedPosition (from xTop, yTop, xBottom, yBottom) and starts
// ".\schedule.exe" with schedulerArgumentLine(), converted to the 8-bit
// character set, as its arguments. The caller closes the dialog afterwards.
void openSchedulerNow(const QString& nameBoxText);

// ---- The theme switcher ----------------------------------------------------

enum class ThemeJob { BasicTheme, BackgroundModeCheck };

// Whether the switcher has anything to do on this desktop: not on a Wayland
// one, whose compositor is the display itself and has no theme or
// composition to switch from outside. There the switcher is not started; the
// user is told so once, and the recorder goes on without it.
bool themeSwitcherHasWork();

// -w "<MainWindowTitle>", plus " -enab 1" for the background-mode check.
QString themeSwitcherArgumentLine(ThemeJob job);
// Closes a running switcher (WM_CLOSE to "Sembal") and starts ".\tembas.exe"
// for `job` once the old one has given up its title (at most 2 s); a failed
// start shows the job's message. Then `done(true)` when it started. A
// `context` that goes ends the wait without a start. Without work for the
// switcher (themeSwitcherHasWork()) nothing is started: the note, then
// `done(false)`.
void startThemeSwitcher(ThemeJob job, QObject* context, std::function<void(bool started)> done);
// Gives the normal theme back by closing the switcher; without one:
// "Cannot reset Windows Basic theme. Try to manually change your Windows theme.",
// unless the switcher has no work on this desktop (then the note).
void restoreNormalTheme();

} // namespace recorder
