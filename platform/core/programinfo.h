#pragma once
// "--help" and "--version", answered the way Linux programs answer them:
// the usage or the version on standard output, exit code 0. Every program
// calls this first, before it needs a display, a bus or a sound server.

namespace platform {

struct ProgramInfo {
    const char* name;  // as the user types it
    const char* about; // one line: what the program is
    const char* usage; // the command line and each switch, one per line
};

// True when an argument is "--help" or "--version" and its answer was
// printed; the caller then ends with exit code 0.
bool answerStandardOptions(int argc, char** argv, const ProgramInfo& info);

// The version of the whole system ("7.1.1").
const char* systemVersion();

} // namespace platform
