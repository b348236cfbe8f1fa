#pragma once
// What ffprobe and ffmpeg say about a recorded file.

#include <QString>
#include <QVector>

namespace testsupport {

struct StreamInfo {
    QString type;  // "video", "audio"
    QString codec; // "mpeg2video", "mp2", "wmv2" ...
    int width = 0;
    int height = 0;
    double frameRate = 0; // average frames/s
    int sampleRate = 0;
    int channels = 0;
    double startTime = 0;
    double duration = 0;
    long long packets = 0; // frames for video
    long long bitRate = 0;
};

struct ProbeResult {
    bool ok = false;
    QString formatName; // "mpeg", "asf", "avi" ...
    double startTime = 0;
    double duration = 0;
    QVector<StreamInfo> streams;
    QString error;

    const StreamInfo* video() const;
    // The n-th audio stream.
    const StreamInfo* audio(int n = 0) const;
    int audioCount() const;
};

ProbeResult probeFile(const QString& path);

// Mean volume of the n-th audio stream in dB (ffmpeg volumedetect); -200
// when it cannot be measured.
double meanVolumeDb(const QString& path, int audioStream = 0);

// A whole file decoded, as a player would read it even without the length
// its header may lack (a file cut off by a crash).
struct DecodeResult {
    bool ok = false;         // ffmpeg read and decoded it to the end without a fatal error
    QString errors;          // what ffmpeg reported on the way
    double videoSeconds = 0; // from the first video frame to the end of the last
};
DecodeResult decodeFile(const QString& path);

// What the first MPEG-2 sequence header of a program stream declares (with
// its sequence extension): the peak bit rate and the video buffer size.
struct SequenceHeader {
    bool found = false;
    long long bitRate = 0;   // bit/s
    long long bufferBits = 0; // VBV buffer size
};
SequenceHeader readSequenceHeader(const QString& path);

} // namespace testsupport
