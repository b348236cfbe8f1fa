#pragma once
// What the tests of recordings of several gigabytes share: room on the disk
// checked first, the file removed however the test ends, and the end of a
// long file decoded after a seek, as a player jumping to the end reads it.

#include <QString>

#include <utility>

namespace testsupport {

inline constexpr qint64 kFourGiB = qint64(1) << 32;

// Empty when the file system of `folder` has `bytes` free; otherwise a
// message saying how much is needed and how much there is.
QString roomFor(const QString& folder, qint64 bytes);

// Removes a file when it goes out of scope.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(QString path) : path_(std::move(path)) {}
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    QString path_;
};

// The last `seconds` of the first video and the first audio stream decoded
// after a seek from the end of the file.
struct TailDecode {
    bool ok = false;     // ffmpeg ended well and reported nothing
    QString errors;      // what ffmpeg reported
    int videoFrames = 0; // frames decoded
    int audioFrames = 0; // blocks of sound decoded
};
TailDecode decodeTail(const QString& path, double seconds = 1);

} // namespace testsupport
