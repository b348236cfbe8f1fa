/*
 * Formats the status window text. elapsedText renders seconds as a clock, statusFormatLine picks
 * the format line by protocol, and statusBlock joins that line with the media, size and time
 * lines, each led by a space and ended by CR LF.
 */
#include "recorder/control/statustext.h"

namespace recorder {

QString elapsedText(qint64 seconds) {
    // Negative seconds show as 00:00:00. Hours are not capped, so 3725 gives 01:02:05 and 360000
    // gives 100:00:00.
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString statusFormatLine(const StatusFacts& f) {
    const int v = f.videoBitrate, a = f.audioBitrate, r = f.frameRate;
    // For audio-only recordings the asked rate fills the last slot in place of the measured one.
    const int m = f.audioOnly ? f.frameRate : f.measuredFps;
    const auto four = [&](const char* format) { return QString::asprintf(format, v, a, r, m); };
    // Managed audio overrides the protocol and shows three numbers without the measured rate.
    if (f.managedAudio)
        return QString::asprintf("MPEG-2, %d,%d,%d", v, a, r);
    switch (f.protocol) {
    case 0:
        return four(f.basicSetUp ? "MPEG-2, %d,%d,%d/%d" : "MPEG-2,%d,%d,%d/%d");
    case 1:
        return four("WMV, %d,%d,%d/%d");
    case 2:
        return four("DVD, %d,%d,%d/%d");
    case 3:
        return four(f.basicSetUp ? "MPEG-MP4, %d,%d,%d/%d" : "WM-MP4, %d,%d,%d/%d");
    case 4:
        return four("MPEG-4 (AVI), %d,%d,%d/%d");
    case 5:
        return QString::asprintf("Uncompressed, %d,%d,%d,%d/%d", v, a, r, r, m);
    case 6:
        return QStringLiteral("%1, %2/%3").arg(f.videoCodec.left(17)).arg(r).arg(m);
    case 7:
        return four("MPEG-4 (MP4), %d,%d,%d/%d");
    // Any protocol outside 0 to 7 lands here; with resize, the output size leads the numbers.
    default:
        if (f.resize)
            return QStringLiteral("MP4 %1,%2,%3,%4/%5")
                .arg(f.outputSize)
                .arg(v)
                .arg(a)
                .arg(r)
                .arg(m);
        return four("MP4 %d,%d,%d/%d");
    }
}

QString statusBlock(const StatusFacts& f) {
    const QString media = f.audioOnly   ? QStringLiteral("Media: audio")
                          : f.videoOnly ? QStringLiteral("Media: video")
                                        : QStringLiteral("Media: video/audio");
    // A limit below 1 means none, leaving only the unit or a blank after the value.
    const QString sizeLimit =
        f.maxFileSize >= 1 ? QStringLiteral(" /%1 MB").arg(f.maxFileSize) : QStringLiteral(" MB");
    const QString timeLimit =
        f.maxFileTime >= 1 ? QStringLiteral(" /%1").arg(f.maxFileTimeText) : QStringLiteral(" ");
    return QStringLiteral(" %1\r\n %2\r\n Size: %3 %4\r\n Time: %5 %6")
        .arg(statusFormatLine(f), media, QString::number(f.megabytes, 'f', 2), sizeLimit,
             elapsedText(f.elapsedSeconds), timeLimit);
}

} // namespace recorder
