/*
 * Runs ffprobe and ffmpeg on a recorded file and turns their output into plain structs. probeFile
 * parses ffprobe's JSON; meanVolumeDb reads the volumedetect summary from the error output;
 * decodeFile decodes with ffmpeg, then measures the first video stream's span from ffprobe's
 * packet times. readSequenceHeader reads the file directly and unpacks the rate and buffer fields
 * of the first MPEG-2 sequence header and its extension. Each call blocks until its process ends
 * or times out.
 */
#include "tests/support/mediaprobe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace testsupport {
namespace {

// ffprobe's JSON gives some numbers as strings, for example "0.000000" for a start time, so both
// forms are accepted; a missing or unparsable value yields 0.
double number(const QJsonValue& v) {
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

// "30000/1001" gives about 29.97; a wrong number of parts or a zero denominator, as in "0/0",
// gives 0.
double rate(const QString& fraction) {
    const QStringList parts = fraction.split(u'/');
    if (parts.size() != 2 || parts[1].toDouble() == 0)
        return 0;
    return parts[0].toDouble() / parts[1].toDouble();
}

} // namespace

const StreamInfo* ProbeResult::video() const {
    for (const StreamInfo& s : streams)
        if (s.type == QLatin1String("video"))
            return &s;
    return nullptr;
}

const StreamInfo* ProbeResult::audio(int n) const {
    for (const StreamInfo& s : streams)
        if (s.type == QLatin1String("audio") && n-- == 0)
            return &s;
    return nullptr;
}

int ProbeResult::audioCount() const {
    int n = 0;
    for (const StreamInfo& s : streams)
        n += s.type == QLatin1String("audio");
    return n;
}

ProbeResult probeFile(const QString& path) {
    ProbeResult result;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                   QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                   QStringLiteral("-of"), QStringLiteral("json"), path});
    // On a time-out or a non-zero exit, ok stays false and ffprobe's error output is the reason.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) {
        result.error = QString::fromUtf8(ffprobe.readAllStandardError());
        return result;
    }
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    result.formatName = format.value(QStringLiteral("format_name")).toString();
    result.startTime = number(format.value(QStringLiteral("start_time")));
    result.duration = number(format.value(QStringLiteral("duration")));
    for (const QJsonValue& v : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject o = v.toObject();
        StreamInfo s;
        s.type = o.value(QStringLiteral("codec_type")).toString();
        s.codec = o.value(QStringLiteral("codec_name")).toString();
        s.width = o.value(QStringLiteral("width")).toInt();
        s.height = o.value(QStringLiteral("height")).toInt();
        s.frameRate = rate(o.value(QStringLiteral("avg_frame_rate")).toString());
        s.sampleRate = int(number(o.value(QStringLiteral("sample_rate"))));
        s.channels = o.value(QStringLiteral("channels")).toInt();
        s.startTime = number(o.value(QStringLiteral("start_time")));
        s.duration = number(o.value(QStringLiteral("duration")));
        // nb_read_packets is present only because of -count_packets above.
        s.packets = qint64(number(o.value(QStringLiteral("nb_read_packets"))));
        s.bitRate = qint64(number(o.value(QStringLiteral("bit_rate"))));
        result.streams.append(s);
    }
    // Output that parses to no stream, including output that is not JSON, counts as a failure.
    result.ok = !result.streams.isEmpty();
    return result;
}

double meanVolumeDb(const QString& path, int audioStream) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"),
                  path, QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(audioStream),
                  QStringLiteral("-af"), QStringLiteral("volumedetect"), QStringLiteral("-f"),
                  QStringLiteral("null"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000))
        return -200;
    static const QRegularExpression mean(QStringLiteral("mean_volume: (-?[0-9.]+|-inf) dB"));
    const auto match = mean.match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    // A time-out, a missing summary line and a "-inf" mean, reported for silence, all give -200.
    if (!match.hasMatch() || match.captured(1) == QLatin1String("-inf"))
        return -200;
    return match.captured(1).toDouble();
}

DecodeResult decodeFile(const QString& path) {
    DecodeResult result;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                  QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                  QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(120000)) {
        result.errors = QStringLiteral("ffmpeg did not finish");
        return result;
    }
    result.errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
    // ok follows only ffmpeg's exit; errors may still hold non-fatal messages.
    result.ok = ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    // The packets' own times: a header's length is not trusted.
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("packet=pts_time,duration_time"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), path});
    // If ffprobe times out, videoSeconds stays 0 and ok keeps ffmpeg's verdict.
    if (!ffprobe.waitForFinished(120000))
        return result;
    double first = -1, end = 0;
    const QStringList lines =
        QString::fromUtf8(ffprobe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.trimmed().split(u',');
        bool ok = false;
        const double pts = fields.value(0).toDouble(&ok);
        // Lines whose first field is not a number, such as "N/A", are skipped; a missing duration
        // field counts as 0.
        if (!ok)
            continue;
        first = first < 0 ? pts : std::min(first, pts);
        end = std::max(end, pts + fields.value(1).toDouble());
    }
    // Example: packets at 1.00 and 2.96 s, each 0.04 s long, give first 1.00 and end 3.00, so 2.00
    // s; with no usable packet first stays -1 and videoSeconds stays 0.
    if (first >= 0)
        result.videoSeconds = end - first;
    return result;
}

SequenceHeader readSequenceHeader(const QString& path) {
    SequenceHeader h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QByteArray data = file.read(4 * 1024 * 1024);
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };
    const qsizetype seq = data.indexOf(QByteArray::fromHex("000001b3"));
    // The four start-code bytes plus the eight bytes unpacked below must all lie inside the first
    // 4 MiB read.
    if (seq < 0 || seq + 12 > data.size())
        return h;
    // 12 bits width, 12 height, 4 aspect, 4 rate, 18 bit rate, marker, 10 buffer.
    const quint64 bits = (quint64(byte(seq + 4)) << 56) | (quint64(byte(seq + 5)) << 48) |
                         (quint64(byte(seq + 6)) << 40) | (quint64(byte(seq + 7)) << 32) |
                         (quint64(byte(seq + 8)) << 24) | (quint64(byte(seq + 9)) << 16) |
                         (quint64(byte(seq + 10)) << 8) | quint64(byte(seq + 11));
    // The eight bytes fill bits 63..0, so the 18-bit rate field sits in bits 31..14 and the 10-bit
    // buffer field in bits 12..3.
    long long rate = (bits >> 14) & 0x3ffff;
    long long buffer = (bits >> 3) & 0x3ff;
    // The sequence extension (start code B5, identifier 1) adds high bits.
    const qsizetype ext = data.indexOf(QByteArray::fromHex("000001b5"), seq);
    // The top four bits of the extension's first payload byte are its identifier; other extension
    // kinds are ignored and the header's values stand alone.
    if (ext >= 0 && ext + 10 <= data.size() && (byte(ext + 4) >> 4) == 1) {
        const quint64 e = (quint64(byte(ext + 4)) << 40) | (quint64(byte(ext + 5)) << 32) |
                          (quint64(byte(ext + 6)) << 24) | (quint64(byte(ext + 7)) << 16) |
                          (quint64(byte(ext + 8)) << 8) | quint64(byte(ext + 9));
        // id 4, profile/level 8, progressive 1, chroma 2, h ext 2, v ext 2,
        // bit rate ext 12, marker 1, buffer ext 8.
        const long long rateExt = (e >> 17) & 0xfff;
        const long long bufferExt = (e >> 8) & 0xff;
        // The extension supplies the high bits: 12 above the header's 18 rate bits and 8 above its
        // 10 buffer bits.
        rate |= rateExt << 18;
        buffer |= bufferExt << 10;
    }
    h.found = true;
    // The fields count in units of 400 bit/s and 16384 bits: a rate field of 25000 gives
    // 10,000,000 bit/s, and a buffer field of 112 gives 1,835,008 bits.
    h.bitRate = rate * 400;
    h.bufferBits = buffer * 16384;
    return h;
}

} // namespace testsupport
