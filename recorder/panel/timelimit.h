#pragma once
// The recording-time box of the settings dialog: "hh:mm:ss" to seconds.
// Plain logic, any thread.

#include <QString>

namespace recorder {

struct RecordingTime {
    enum Kind { None, Invalid, Seconds } kind = None;
    int seconds = 0; // for Seconds
};

// Empty text: no limit. Otherwise exactly eight characters, no blank and at
// least two ":", read as hours, minutes and seconds (the leading digits of
// the first three parts; a part without digits counts 0); anything else, or a
// negative part, is Invalid.
RecordingTime parseRecordingTime(const QString& text);

// Longer than this asks whether the user meant it.
inline constexpr int kLongRecordingSeconds = 86400;

} // namespace recorder
