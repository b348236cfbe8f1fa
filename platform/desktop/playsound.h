#pragma once
// Plays a sound file (WAV and anything else GStreamer decodes) on the default
// sound output. Thread-safe.

#include <QString>

namespace platform {

// Starts playing `path` and returns at once; false when the file does not
// exist or no playback could be set up. The playback ends by itself.
bool playSoundAsync(const QString& path);

// Plays `path` and returns when it has ended (at most `limitMs`); false when
// it could not be played. For worker threads: the caller's events wait.
bool playSoundAndWait(const QString& path, int limitMs = 60000);

} // namespace platform
