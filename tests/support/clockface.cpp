#include "tests/support/clockface.h"

#include <QByteArray>
#include <QDateTime>
#include <QPainter>
#include <QProcess>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace testsupport {
namespace {

constexpr int valueBits = 24;
constexpr int checkBits = 24;
constexpr int codeBits = valueBits + checkBits;
constexpr int pairsPerRow = clockFaceColumns / 2;
static_assert(pairsPerRow * clockFaceRows == codeBits, "every bit takes one pair of cells");

// A pair must differ by this much (of 255) for its bit to count as read.
constexpr int minimumContrast = 40;
// Dark lines at the edges that are taken for black bars around a scaled
// picture: at most this fraction of the height or width on each side.
constexpr int darkLevel = 56;
constexpr int mostBarFraction = 4;

// CRC-24 (polynomial 0x864CFB, initial value 0xB704CE) over the three bytes
// of the 24-bit value.
quint32 crc24(quint32 value) {
    quint32 crc = 0xB704CE;
    for (int byte = 2; byte >= 0; --byte) {
        crc ^= ((value >> (8 * byte)) & 0xFF) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

// The 48 bits drawn, most significant first: the value, then its CRC.
quint64 codeWord(qint64 ms) {
    const quint32 value = quint32(((ms % clockFaceModulo) + clockFaceModulo) % clockFaceModulo);
    return (quint64(value) << checkBits) | crc24(value);
}

bool bitAt(quint64 word, int index) {
    return (word >> (codeBits - 1 - index)) & 1;
}

// Cell (column, row) of a grid spread over `area`, edges rounded down.
QRect cellRect(const QRect& area, int column, int row) {
    const int x0 = area.left() + column * area.width() / clockFaceColumns;
    const int x1 = area.left() + (column + 1) * area.width() / clockFaceColumns;
    const int y0 = area.top() + row * area.height() / clockFaceRows;
    const int y1 = area.top() + (row + 1) * area.height() / clockFaceRows;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Mean level of the middle half (each way) of cell (column, row) of `area`.
int cellLevel(const QImage& gray, const QRect& area, int column, int row) {
    const double w = double(area.width()) / clockFaceColumns;
    const double h = double(area.height()) / clockFaceRows;
    const int x0 = area.left() + int((column + 0.25) * w);
    const int x1 = std::max(x0 + 1, area.left() + int((column + 0.75) * w));
    const int y0 = area.top() + int((row + 0.25) * h);
    const int y1 = std::max(y0 + 1, area.top() + int((row + 0.75) * h));
    qint64 sum = 0;
    for (int y = y0; y < y1; ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = x0; x < x1; ++x)
            sum += line[x];
    }
    return int(sum / (qint64(x1 - x0) * (y1 - y0)));
}

// The value drawn over `area` of a grey picture, if intact.
std::optional<quint32> readCode(const QImage& gray, const QRect& area) {
    if (area.width() < clockFaceColumns * 2 || area.height() < clockFaceRows * 2)
        return std::nullopt;
    quint64 word = 0;
    for (int i = 0; i < codeBits; ++i) {
        const int row = i / pairsPerRow;
        const int column = 2 * (i % pairsPerRow);
        const int difference =
            cellLevel(gray, area, column, row) - cellLevel(gray, area, column + 1, row);
        if (std::abs(difference) < minimumContrast)
            return std::nullopt;
        word = (word << 1) | (difference > 0 ? 1 : 0);
    }
    const quint32 value = quint32(word >> checkBits);
    if (crc24(value) != (word & 0xFFFFFF))
        return std::nullopt;
    return value;
}

bool darkRow(const QImage& gray, int y) {
    const uchar* line = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x)
        if (line[x] > darkLevel)
            return false;
    return true;
}

bool darkColumn(const QImage& gray, int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y)
        if (gray.constScanLine(y)[x] > darkLevel)
            return false;
    return true;
}

// The picture less the black bars a scaler that keeps the aspect may have
// put around it.
QRect withoutBars(const QImage& gray) {
    const int mostRows = gray.height() / mostBarFraction;
    const int mostColumns = gray.width() / mostBarFraction;
    int top = 0, bottom = gray.height() - 1;
    while (top < mostRows && darkRow(gray, top))
        ++top;
    while (gray.height() - 1 - bottom < mostRows && darkRow(gray, bottom))
        --bottom;
    int left = 0, right = gray.width() - 1;
    while (left < mostColumns && darkColumn(gray, left, top, bottom))
        ++left;
    while (gray.width() - 1 - right < mostColumns && darkColumn(gray, right, top, bottom))
        --right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The full time nearest `nearMs` that is `value` modulo the clock face's.
qint64 nearestTime(quint32 value, qint64 nearMs) {
    const qint64 nearValue = ((nearMs % clockFaceModulo) + clockFaceModulo) % clockFaceModulo;
    qint64 offset = qint64(value) - nearValue;
    if (offset >= clockFaceModulo / 2)
        offset -= clockFaceModulo;
    else if (offset < -clockFaceModulo / 2)
        offset += clockFaceModulo;
    return nearMs + offset;
}

} // namespace

qint64 wallClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QVector<QRect> clockFaceWhiteCells(qint64 ms, QSize size) {
    const QRect area(QPoint(0, 0), size);
    const quint64 word = codeWord(ms);
    QVector<QRect> cells;
    cells.reserve(codeBits);
    for (int i = 0; i < codeBits; ++i) {
        const int row = i / pairsPerRow;
        const int column = 2 * (i % pairsPerRow) + (bitAt(word, i) ? 0 : 1);
        cells.append(cellRect(area, column, row));
    }
    return cells;
}

QImage renderClockFace(qint64 ms, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (const QRect& cell : clockFaceWhiteCells(ms, size))
        painter.fillRect(cell, Qt::white);
    return image;
}

std::optional<qint64> readClockFace(const QImage& frame, qint64 nearMs) {
    if (frame.isNull())
        return std::nullopt;
    const QImage gray = frame.format() == QImage::Format_Grayscale8
                            ? frame
                            : frame.convertToFormat(QImage::Format_Grayscale8);
    std::optional<quint32> value = readCode(gray, gray.rect());
    if (!value) {
        const QRect inner = withoutBars(gray);
        if (inner != gray.rect())
            value = readCode(gray, inner);
    }
    if (!value)
        return std::nullopt;
    return nearestTime(*value, nearMs);
}

namespace {

// Width and height of the first video stream, from ffprobe.
QSize videoSize(const QString& file) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), file});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitStatus() != QProcess::NormalExit ||
        ffprobe.exitCode() != 0) {
        qWarning().noquote() << "ffprobe" << file << ":" << ffprobe.readAllStandardError();
        return {};
    }
    const QList<QByteArray> fields = ffprobe.readAllStandardOutput().trimmed().split(',');
    if (fields.size() < 2)
        return {};
    return QSize(fields[0].toInt(), fields[1].toInt());
}

QImage grayFrame(const char* data, QSize size) {
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), data + qsizetype(y) * size.width(), size_t(size.width()));
    return image;
}

} // namespace

namespace {

// Hands every video frame of `file` to `frame` as decoded (none dropped or
// repeated to a constant rate), in grey. The number of frames; -1 when the
// file cannot be read.
int forEachGreyFrame(const QString& file, const std::function<void(const QImage&)>& frame) {
    const QSize size = videoSize(file);
    if (size.isEmpty())
        return -1;
    const qsizetype frameBytes = qsizetype(size.width()) * size.height();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                  QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
                  QStringLiteral("-")});
    if (!ffmpeg.waitForStarted(10000)) {
        qWarning().noquote() << "ffmpeg did not start:" << ffmpeg.errorString();
        return -1;
    }
    QByteArray pending;
    int frames = 0;
    bool finished = false;
    while (!finished) {
        if (!ffmpeg.waitForReadyRead(60000)) {
            if (ffmpeg.state() == QProcess::Running) {
                qWarning().noquote() << "ffmpeg stalled decoding" << file;
                ffmpeg.kill();
                ffmpeg.waitForFinished(5000);
                return -1;
            }
            finished = true;
        }
        pending += ffmpeg.readAllStandardOutput();
        qsizetype used = 0;
        for (; pending.size() - used >= frameBytes; used += frameBytes) {
            frame(grayFrame(pending.constData() + used, size));
            ++frames;
        }
        pending.remove(0, used);
    }
    ffmpeg.waitForFinished(5000);
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        qWarning().noquote() << "ffmpeg" << file << ":" << ffmpeg.readAllStandardError();
    return frames;
}

} // namespace

ClockSpan readClockSpan(const QString& file, qint64 nearMs) {
    // The first frame is kept, and the latest one so far.
    QImage first, last;
    const int frames = forEachGreyFrame(
        file, [&](const QImage& frame) { (first.isNull() ? first : last) = frame; });
    ClockSpan span;
    if (frames <= 0)
        return span;
    span.frames = frames;
    span.firstMs = readClockFace(first, nearMs);
    span.lastMs = frames == 1 ? span.firstMs : readClockFace(last, nearMs);
    return span;
}

std::vector<std::optional<qint64>> readClockFrames(const QString& file, qint64 nearMs) {
    std::vector<std::optional<qint64>> clocks;
    forEachGreyFrame(file,
                     [&](const QImage& frame) { clocks.push_back(readClockFace(frame, nearMs)); });
    return clocks;
}

} // namespace testsupport
