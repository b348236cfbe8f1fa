#pragma once
// Names of recording files: the format's extension, the default name, the
// characters a name may not hold, and a name not yet used in the recording
// folder ("clip[2].wmv" after "clip.wmv"). Plain logic, any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace recorder {

// ".wmv", ".mpg", ".dvd.mpg", ".mp4" or ".avi" for a `Protocol`.
QString recordingExtension(int protocol);

// Drops \ / : * < | ? & = % " and every character below 32.
QString cleanRecordingName(const QString& name);

// The name (cleaned, with the extension) that no file in `existing` clashes
// with: a file whose name holds the base name (any letter case) clashes; the
// next free number after the largest "[n]" among the clashes, or [2].
QString uniqueRecordingName(const QString& fileName, const QStringList& existing);

// The recording file for a base name in `folder`: the default "PLQap" name
// when the base is empty or holds "PLQap"; nullopt when the folder cannot be
// listed (after its message).
std::optional<QString> recordingPathFor(const QString& baseName, const QString& folder,
                                        int protocol);

} // namespace recorder
