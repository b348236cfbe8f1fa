#pragma once
// The four lines the status window shows while a recording runs: format,
// media, size and time. Plain logic, any thread.

#include <QString>

namespace recorder {

struct StatusFacts {
    int protocol = 0;
    bool basicSetUp = false;   // `Screen` 1
    bool managedAudio = false; // the universal audio driver records the sound
    bool audioOnly = false;
    bool videoOnly = false;
    int videoBitrate = 0; // kbit/s (the DVD rate for DVD)
    int audioBitrate = 0;
    int frameRate = 0; // asked, truncated
    int measuredFps = 0;
    QString videoCodec; // format 6
    bool resize = false;
    QString outputSize; // `vSize`
    double megabytes = 0;
    int maxFileSize = 0; // MB; 0 none
    qint64 elapsedSeconds = 0;
    int maxFileTime = 0;     // s; 0 none
    QString maxFileTimeText; // "hh:mm:ss"
};

QString statusFormatLine(const StatusFacts& f);
// "hh:mm:ss", each part two digits.
QString elapsedText(qint64 seconds);
QString statusBlock(const StatusFacts& f);

} // namespace recorder
