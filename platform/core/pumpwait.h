#pragma once
// Waiting a while without freezing: the calling thread's events (timers,
// incoming messages, painting) go on being handled during the wait.

namespace platform {

// Waits `milliseconds` while dispatching events. A quit request ends the wait
// early and stays in force for the outer event loop. Returns false when it
// was ended by a quit request.
bool pumpWait(int milliseconds);

} // namespace platform
