/*
 * Helpers for tests that write recordings of several gigabytes: a free-space check that returns an
 * empty string or a readable reason, a guard whose destructor deletes a file, and a decode of a
 * file's last seconds that counts what ffmpeg emits for each output stream.
 */
#include "tests/support/largefiles.h"

#include <QFile>
#include <QProcess>
#include <QStorageInfo>

namespace testsupport {

QString roomFor(const QString& folder, qint64 bytes) {
    const QStorageInfo disk(folder);
    if (!disk.isValid())
        return QStringLiteral("cannot tell the free space of %1").arg(folder);
    const qint64 free = disk.bytesAvailable();
    if (free >= bytes)
        return {};
    // Sizes are shown in decimal gigabytes with one decimal: asking for 5e9 bytes with 3.2e9 free
    // reports 5.0 GB and 3.2 GB.
    return QStringLiteral("not enough free disk space: the test writes %1 GB into %2, which has "
                          "%3 GB free")
        .arg(double(bytes) / 1e9, 0, 'f', 1)
        .arg(folder)
        .arg(double(free) / 1e9, 0, 'f', 1);
}

RemovedAtEnd::~RemovedAtEnd() {
    QFile::remove(path_);
}

TailDecode decodeTail(const QString& path, double seconds) {
    TailDecode result;
    QProcess ffmpeg;
    // One line per decoded frame or block of sound on the standard output,
    // the rest on the error output.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                  QStringLiteral("-sseof"), QString::number(-seconds), QStringLiteral("-i"), path,
                  QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"),
                  QStringLiteral("0:a:0?"), QStringLiteral("-f"), QStringLiteral("framecrc"),
                  QStringLiteral("-")});
    // After two minutes nothing is counted and ok stays false.
    if (!ffmpeg.waitForFinished(120000)) {
        result.errors = QStringLiteral("ffmpeg did not finish");
        return result;
    }
    result.errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
    // Each line starts with the output stream: 0 the picture, 1 the sound.
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n')) {
        if (line.startsWith("0,"))
            ++result.videoFrames;
        else if (line.startsWith("1,"))
            ++result.audioFrames;
    }
    // Any text on the error output fails the decode, even when ffmpeg exits with code 0.
    result.ok = ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 &&
                result.errors.isEmpty();
    return result;
}

} // namespace testsupport
