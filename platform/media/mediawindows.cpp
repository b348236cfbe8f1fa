/*
 * Keeps the single MediaWindows set, created on first use, that setMediaWindows replaces and
 * mediaWindows returns.
 */
#include "platform/media/mediawindows.h"

namespace platform::media {

namespace {
MediaWindows& installed() {
    static MediaWindows windows;
    return windows;
}
} // namespace

void setMediaWindows(MediaWindows windows) {
    installed() = std::move(windows);
}

const MediaWindows& mediaWindows() {
    return installed();
}

} // namespace platform::media
