/*
 * Prints the standard answers for --help and --version; the version is fixed at build time by
 * PELLORA_VERSION.
 */
#include "platform/core/programinfo.h"

#include <cstdio>
#include <cstring>

namespace platform {

const char* systemVersion() {
    return PELLORA_VERSION;
}

bool answerStandardOptions(int argc, char** argv, const ProgramInfo& info) {
    // Arguments are scanned in order and the first of the two switches wins, so "--help --version"
    // prints only the help.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s (Pellora Video Capture) %s\n", info.name, systemVersion());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s: %s\n\n%s\n", info.name, info.about, info.usage);
            std::printf("  --help     show this text and end\n"
                        "  --version  show the version and end\n");
            return true;
        }
    }
    return false;
}

} // namespace platform
