#pragma once
// "TestAudio.txt" in the data folder: made anew each time the audio test
// dialog opens, with one dated line in UTF-16 little-endian text and no
// byte-order mark. Any thread.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace recorder::audio {

inline constexpr char kTestAudioFileName[] = "TestAudio.txt";

// The file's bytes for `when`: "Pellora Video Capture-TestAudio <date> <time>\r\n".
QByteArray testAudioHeader(const QDateTime& when);

// Writes the file at `path` (replacing one that is there); false when it
// cannot be created.
bool writeTestAudioFile(const QString& path, const QDateTime& when);

} // namespace recorder::audio
