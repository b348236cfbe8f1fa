#pragma once
// Ending the process at once, as the programs do after a fatal set-up error.
// Tests install a handler that throws instead, so the path can be followed.

#include <functional>

namespace platform {

// Must not return (throw or end the process).
using ProcessEndHandler = std::function<void(int code)>;
void setProcessEndHandler(ProcessEndHandler handler);

[[noreturn]] void endProcess(int code);

} // namespace platform
