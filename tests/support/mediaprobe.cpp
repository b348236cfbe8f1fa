#include "tests/support/mediaprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {
namespace {

double number(const QJsonValue& v) {
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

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
        s.packets = qint64(number(o.value(QStringLiteral("nb_read_packets"))));
        s.bitRate = qint64(number(o.value(QStringLiteral("bit_rate"))));
        result.streams.append(s);
    }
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
    if (!match.hasMatch() || match.captured(1) == QLatin1String("-inf"))
        return -200;
    return match.captured(1).toDouble();
}

} // namespace testsupport
