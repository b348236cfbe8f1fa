#pragma once
// Waiting for a window of another program, without blocking: the answer
// comes as a call once the window's title is taken (or given up) on the bus,
// or once the time allowed has passed. User-interface thread.

#include <QString>

#include <functional>

class QObject;

namespace platform {

// Calls `done(true)` as soon as a window titled `title` exists, or
// `done(false)` once `timeoutMs` have passed without one. A window that is
// there already answers at once, before this returns. The wait ends without
// an answer when `context` goes.
void whenWindowShows(const QString& title, int timeoutMs, QObject* context,
                     std::function<void(bool shown)> done);

// The same for a window going away: `done(true)` once no window has the
// title (at once when none has it now), `done(false)` after `timeoutMs`.
void whenWindowGone(const QString& title, int timeoutMs, QObject* context,
                    std::function<void(bool gone)> done);

// For the callers that go on only once such a wait has ended: `start`
// begins it with `context` and calls `finished` at its end; events are
// handled in a local loop until then, or until the program ends.
void waitHere(const std::function<void(QObject* context, std::function<void()> finished)>& start);

} // namespace platform
