#include "platform/core/processexit.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {
namespace {
ProcessEndHandler g_handler; // set once at start-up (or by a test) before use
}

void setProcessEndHandler(ProcessEndHandler handler) { g_handler = std::move(handler); }

void endProcess(int code) {
    if (g_handler)
        g_handler(code);
    std::fflush(nullptr);
    // Like ending the process from the middle of its work: no unwinding, no
    // destructors of objects that other threads may still use.
    _exit(code);
}

} // namespace platform
