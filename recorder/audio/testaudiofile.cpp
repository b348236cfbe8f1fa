/*
 * Builds the test file's single dated line and writes it as UTF-16 little-endian bytes, encoding
 * each character by hand.
 */
#include "recorder/audio/testaudiofile.h"

#include <QFile>

namespace recorder::audio {

QByteArray testAudioHeader(const QDateTime& when) {
    const QString line = QStringLiteral("Pellora Video Capture-TestAudio %1 %2\r\n")
                             .arg(when.toString(QStringLiteral("MM/dd/yy")),
                                  when.toString(QStringLiteral("HH:mm:ss")));
    QByteArray bytes;
    bytes.reserve(line.size() * 2);
    // Low byte first, then high: 'P' (0x0050) becomes 0x50 0x00, so the result is twice the
    // character count.
    for (const QChar c : line) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool writeTestAudioFile(const QString& path, const QDateTime& when) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = testAudioHeader(when);
    // A short write counts as a failure.
    return file.write(bytes) == bytes.size();
}

} // namespace recorder::audio
