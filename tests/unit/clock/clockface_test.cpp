// The clock face: drawn, then read back from pictures scaled, compressed and
// blurred as a recording does it, and from the first and last frames of small
// files encoded by ffmpeg in each container the recorder writes.

#include "tests/support/clockface.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

using testsupport::clockFaceModulo;
using testsupport::ClockSpan;
using testsupport::readClockFace;
using testsupport::readClockSpan;
using testsupport::renderClockFace;

namespace {

// 2026-01-01 00:00:00 UTC, and a time 1.5 s before the drawn value wraps.
constexpr qint64 newYear = 1767225600000;
// Integer division rounds newYear down to a multiple of clockFaceModulo, and the +1 moves to the
// next multiple strictly above it. So beforeWrap + 1500 falls exactly on a multiple. For example,
// with a modulo of 1000 and newYear 2500, this gives (2 + 1) * 1000 - 1500 = 1500.
constexpr qint64 beforeWrap = (newYear / clockFaceModulo + 1) * clockFaceModulo - 1500;

// Size of every face drawn here unless a test gives its own, and the raw frame size that encode
// announces to ffmpeg.
const QSize windowSize(640, 360);

// Stretches to exactly `size` with smooth filtering, so edges of the cells are blurred as a scaler
// would blur them.
QImage scaled(const QImage& image, QSize size) {
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Encodes into an in-memory buffer at the given quality and decodes it back, so the result carries
// the block artifacts of that quality. If the write fails the decode yields a null image, which
// the caller's isNull check reports.
QImage jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return QImage::fromData(bytes, "jpeg");
}

// Detail of half the resolution each way, as 4:2:0 keeps of colour (here
// applied to brightness too, which is harsher).
QImage halfDetail(const QImage& image) {
    // For example, 640x360 goes to 320x180 and back to 640x360, so every 2x2 block of detail is
    // averaged away.
    return scaled(scaled(image, image.size() / 2), image.size());
}

// The picture shrunk into `size` with its aspect kept, black bars around.
QImage letterboxed(const QImage& image, QSize size) {
    // RGB32 canvas filled black, so whatever the inner picture does not cover reads as bars.
    QImage framed(size, QImage::Format_RGB32);
    framed.fill(Qt::black);
    const QImage inner = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&framed);
    // Centres the shrunk picture. For example, 640x360 into 720x576 gives an inner 720x405 at (0,
    // 85), which is a bar of 85 rows above and 86 below.
    painter.drawImage((size.width() - inner.width()) / 2, (size.height() - inner.height()) / 2,
                      inner);
    return framed;
}

} // namespace

// Every picture treatment is paired with every value, and the true time is passed as the near
// time, so only an exact read of the drawn milliseconds passes.
TEST(ClockFace, ReadsBackThroughScalingCompressionAndBlur) {
    struct Picture {
        const char* name;
        std::function<QImage(const QImage&)> make;
    } pictures[] = {
        {"as drawn", [](const QImage& i) { return i; }},
        {"720x480 (DVD)",
         [](const QImage& i) {
             return scaled(i, {720, 480});
         }},
        {"720x576",
         [](const QImage& i) {
             return scaled(i, {720, 576});
         }},
        {"1280x720",
         [](const QImage& i) {
             return scaled(i, {1280, 720});
         }},
        {"322x178",
         [](const QImage& i) {
             return scaled(i, {322, 178});
         }},
        {"322x178 cut to 320x176",
         [](const QImage& i) {
             // Scales to 322x178 and then drops the last two columns and rows, so the cell grid no
             // longer ends at the picture's edges.
             return scaled(i, {322, 178}).copy(0, 0, 320, 176);
         }},
        {"640x368 padded black",
         [](const QImage& i) {
             // The face is drawn at the top-left of a taller black canvas, leaving 8 black rows at
             // the bottom.
             QImage padded(640, 368, QImage::Format_RGB32);
             padded.fill(Qt::black);
             QPainter(&padded).drawImage(0, 0, i);
             return padded;
         }},
        {"JPEG quality 10", [](const QImage& i) { return jpeg(i, 10); }},
        {"half detail", halfDetail},
        {"322x178, half detail, JPEG quality 10",
         [](const QImage& i) {
             return jpeg(halfDetail(scaled(i, {322, 178})), 10);
         }},
        {"720x480, half detail, JPEG quality 15",
         [](const QImage& i) {
             return jpeg(halfDetail(scaled(i, {720, 480})), 15);
         }},
        {"letterboxed in 720x576",
         [](const QImage& i) {
             return letterboxed(i, {720, 576});
         }},
        {"pillarboxed in 640x480, JPEG quality 20",
         [](const QImage& i) {
             return jpeg(letterboxed(i, {640, 480}), 20);
         }},
        {"grey levels 16..235",
         [](const QImage& i) {
             // Maps each 8-bit grey level linearly into 16..235: 0 becomes 16, 255 becomes 235,
             // and 128 becomes 16 + 28032 / 255 = 125 in integer arithmetic.
             QImage limited = i.convertToFormat(QImage::Format_Grayscale8);
             for (int y = 0; y < limited.height(); ++y)
                 for (uchar* p = limited.scanLine(y); p < limited.scanLine(y) + limited.width();
                      ++p)
                     *p = uchar(16 + *p * 219 / 255);
             return limited;
         }},
    };
    // The three beforeWrap values are the last millisecond before the drawn value wraps, the wrap
    // itself, and the one after.
    const qint64 values[] = {
        newYear,           newYear + 1,       newYear + 0xAAAAAA, beforeWrap + 1499,
        beforeWrap + 1500, beforeWrap + 1501, newYear + 123456789};
    for (const Picture& picture : pictures) {
        for (qint64 ms : values) {
            SCOPED_TRACE(testing::Message() << picture.name << ", " << ms);
            // The face is drawn fresh at windowSize for each value and then transformed, so
            // treatments never stack across iterations.
            const QImage frame = picture.make(renderClockFace(ms, windowSize));
            ASSERT_FALSE(frame.isNull());
            EXPECT_EQ(readClockFace(frame, ms), std::optional<qint64>(ms));
        }
    }
}

TEST(ClockFace, DrawnAtAnySizeFillsThePicture) {
    // Sizes cover the usual window, a tiny one, odd widths and heights that do not divide into the
    // grid, and a tall narrow one.
    for (QSize size : {QSize(640, 360), QSize(24, 16), QSize(1919, 1079), QSize(100, 700)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage frame = renderClockFace(newYear, size);
        EXPECT_EQ(frame.size(), size);
        qint64 whiteArea = 0;
        // Each white cell must lie inside the picture, and their areas are summed in 64 bits so
        // large sizes cannot overflow.
        for (const QRect& cell : testsupport::clockFaceWhiteCells(newYear, size)) {
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(cell));
            whiteArea += qint64(cell.width()) * cell.height();
        }
        // One cell of each pair is white: half the picture, give or take
        // the rounding of the cell edges.
        EXPECT_NEAR(double(whiteArea) / (qint64(size.width()) * size.height()), 0.5, 0.07);
        // Even at these sizes the drawn value must read back exactly.
        EXPECT_EQ(readClockFace(frame, newYear), std::optional<qint64>(newYear));
    }
}

// The near time tells the reader which wrap of the drawn value is meant. Each case must resolve to
// the full drawn milliseconds, whether the near time falls before or after it or on the other side
// of a wrap.
TEST(ClockFace, NearTimeResolvesTheWrap) {
    struct Case {
        qint64 drawn;
        qint64 near;
    } cases[] = {
        {newYear, newYear},
        {newYear, newYear - 5 * 60 * 1000},
        {newYear, newYear + 5 * 60 * 1000},
        // Drawn just before the value wraps, read with a time just after it,
        // and the other way round.
        {beforeWrap + 1400, beforeWrap + 1600},
        {beforeWrap + 1600, beforeWrap + 1400},
        {beforeWrap + 1500, beforeWrap + 1500 + 3 * 60 * 1000},
        {beforeWrap + 1499, beforeWrap + 1500 - 3 * 60 * 1000},
        // Within two hours either way.
        {newYear, newYear + 2 * 3600 * 1000},
        {newYear, newYear - 2 * 3600 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawn << " near " << c.near);
        EXPECT_EQ(readClockFace(renderClockFace(c.drawn, windowSize), c.near),
                  std::optional<qint64>(c.drawn));
    }
}

TEST(ClockFace, PicturesWithoutAnIntactCodeReadAsNoValue) {
    const QImage code = renderClockFace(newYear, windowSize);
    const QImage other = renderClockFace(newYear + 33, windowSize);
    // The grid is 12 columns by 8 rows. At 640x360 a cell is 53.33 by 45 pixels.
    const double cellWidth = windowSize.width() / 12.0;
    const double cellHeight = windowSize.height() / 8.0;
    // The code with the two cells of bit `bit` swapped (bits go by rows,
    // six pairs of cells to a row).
    const auto flipped = [&](int bit) {
        QImage image = code;
        // For example, bit 23 gives row 3 and left column 10, so first is (533, 135, 53x45) and
        // second starts at x = 586. The cases treat bits 0..23 as value bits and 24..47 as check
        // bits.
        const int row = bit / 6;
        const int left = 2 * (bit % 6);
        const QRect first(int(left * cellWidth), int(row * cellHeight), int(cellWidth),
                          int(cellHeight));
        const QRect second = first.translated(first.width(), 0);
        // Both cells are copied from the untouched code before painting, so the second draw does
        // not see the first one's result.
        const QImage a = code.copy(first);
        const QImage b = code.copy(second);
        QPainter painter(&image);
        painter.drawImage(first.topLeft(), b);
        painter.drawImage(second.topLeft(), a);
        return image;
    };
    // A flat picture of a single grey level, with no cells at all.
    const auto grey = [](int level) {
        QImage image(windowSize, QImage::Format_RGB32);
        image.fill(QColor(level, level, level));
        return image;
    };

    struct Case {
        const char* name;
        QImage frame;
    } cases[] = {
        {"flat grey", grey(128)},
        {"black", grey(0)},
        {"white", grey(255)},
        {"noise",
         [] {
             QImage image(windowSize, QImage::Format_RGB32);
             // Fixed seeds make the noise identical on every run. Alpha is forced opaque so each
             // pixel is a plain colour.
             QRandomGenerator random(7);
             for (int y = 0; y < image.height(); ++y)
                 for (int x = 0; x < image.width(); ++x)
                     image.setPixel(x, y, random.generate() | 0xFF000000);
             return image;
         }()},
        {"cell-sized noise",
         [&] {
             // One random black or white pixel per cell, scaled without smoothing. The result is
             // blocks that line up with the face's grid but carry no valid code.
             QImage image(12, 8, QImage::Format_RGB32);
             QRandomGenerator random(11);
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 12; ++x)
                     image.setPixel(x, y, random.bounded(2) ? 0xFFFFFFFF : 0xFF000000);
             return image.scaled(windowSize);
         }()},
        {"checkerboard of cells",
         [] {
             // Alternating black and white cells: every pair differs, as in a real code, but the
             // pattern is fixed.
             QImage image(12, 8, QImage::Format_RGB32);
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 12; ++x)
                     image.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
             return image.scaled(windowSize);
         }()},
        {"first value bit flipped", flipped(0)},
        {"last value bit flipped", flipped(23)},
        {"first check bit flipped", flipped(24)},
        {"last check bit flipped", flipped(47)},
        {"two codes blended",
         [&] {
             // Half-opacity blend of the faces for newYear and newYear + 33, so cells where they
             // differ come out mid-grey.
             QImage image = code;
             QPainter painter(&image);
             painter.setOpacity(0.5);
             painter.drawImage(0, 0, other);
             return image;
         }()},
        {"top half of one code over the other",
         [&] {
             QImage image = other;
             // The top 180 of 360 rows come from one code and the bottom from the other.
             QPainter(&image).drawImage(0, 0, code.copy(0, 0, 640, 180));
             return image;
         }()},
        {"upside down", code.mirrored(false, true)},
        {"mirrored", code.mirrored(true, false)},
        {"inverted",
         [&] {
             QImage image = code;
             image.invertPixels();
             return image;
         }()},
        {"null picture", QImage()},
        {"tiny picture", code.scaled(12, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is read with newYear as the near time, and none may yield a value.
        EXPECT_EQ(readClockFace(c.frame, newYear), std::nullopt);
    }
}

namespace {

// Small files made by ffmpeg from clock faces, in a folder of their own.
class ClockFiles : public testing::Test {
protected:
    // Without the temporary folder no file can be written, so each test stops here.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // Encodes `count` faces, `stepMs` apart from `firstMs`, at `rate` frames
    // per second, with the output options given; the path of the file.
    QString encode(const QString& name, qint64 firstMs, int count, int stepMs, const QString& rate,
                   const QStringList& output) {
        const QString path = folder_.filePath(name);
        QProcess ffmpeg;
        // Only standard output is forwarded. Standard error stays buffered so a failed exit can
        // print it below.
        ffmpeg.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // Input is raw bgr0 frames of windowSize from standard input at the given rate. The case's
        // output options go between the input and the output path.
        ffmpeg.start(
            QStringLiteral("ffmpeg"),
            QStringList{"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size",
                        QStringLiteral("%1x%2").arg(windowSize.width()).arg(windowSize.height()),
                        "-framerate", rate, "-i", "-"} +
                output + QStringList{path});
        EXPECT_TRUE(ffmpeg.waitForStarted(10000));
        for (int i = 0; i < count; ++i) {
            // Each frame's value is firstMs plus i steps, and each frame is written whole and
            // flushed before the next is drawn.
            const QImage face = renderClockFace(firstMs + qint64(i) * stepMs, windowSize);
            ffmpeg.write(reinterpret_cast<const char*>(face.constBits()), face.sizeInBytes());
            ffmpeg.waitForBytesWritten(10000);
        }
        // Closing the input is what tells ffmpeg the stream has ended, so it can finish the file
        // and exit.
        ffmpeg.closeWriteChannel();
        EXPECT_TRUE(ffmpeg.waitForFinished(120000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }

    QTemporaryDir folder_;
};

} // namespace

TEST_F(ClockFiles, FirstAndLastFrameOfEachContainer) {
    struct Case {
        const char* file;
        const char* rate;
        QStringList output;
    } cases[] = {
        {"program.mpg", "30", {"-c:v", "mpeg2video", "-b:v", "1500k", "-f", "mpeg"}},
        {"disc.dvd.mpg", "30000/1001", {"-target", "ntsc-dvd"}},
        {"low.mpg", "25", {"-c:v", "mpeg2video", "-b:v", "400k", "-s", "352x288", "-f", "mpeg"}},
        {"video.avi", "30", {"-c:v", "mpeg4", "-b:v", "1000k"}},
        {"video.wmv", "30", {"-c:v", "wmv2", "-b:v", "1000k"}},
        {"fragmented.mp4",
         "30",
         {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "800k", "-pix_fmt", "yuv420p",
          "-movflags", "frag_keyframe+empty_moov"}},
    };
    // Frames are drawn 33 ms apart whatever the container's frame rate. The expected last value is
    // firstMs + 44 * 33 = firstMs + 1452.
    const int count = 45;
    const int stepMs = 33;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The faces run through the wrap of the drawn value.
        const qint64 firstMs = beforeWrap + 17;
        const QString path = encode(c.file, firstMs, count, stepMs, c.rate, c.output);
        // The near time is a minute after the first face, far enough to test the wrap resolution.
        const ClockSpan span = readClockSpan(path, firstMs + 60000);
        EXPECT_EQ(span.frames, count);
        EXPECT_EQ(span.firstMs, std::optional<qint64>(firstMs));
        EXPECT_EQ(span.lastMs, std::optional<qint64>(firstMs + (count - 1) * stepMs));
    }
}

TEST_F(ClockFiles, SingleFrameIsBothFirstAndLast) {
    // With one frame and a step of 0, the first and last values must both be newYear.
    const QString path = encode("one.mp4", newYear, 1, 0, "30", {"-c:v", "libx264"});
    const ClockSpan span = readClockSpan(path, newYear);
    EXPECT_EQ(span.frames, 1);
    EXPECT_EQ(span.firstMs, std::optional<qint64>(newYear));
    EXPECT_EQ(span.lastMs, std::optional<qint64>(newYear));
}

TEST_F(ClockFiles, FileWithoutClockFaces) {
    const QString noise = folder_.filePath("noise.mp4");
    QProcess ffmpeg;
    // ffmpeg's own test pattern: 10 frames to count, but no clock face to read.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-frames:v",
                  "10", "-c:v", "libx264", noise});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    const ClockSpan span = readClockSpan(noise, newYear);
    EXPECT_EQ(span.frames, 10);
    EXPECT_EQ(span.firstMs, std::nullopt);
    EXPECT_EQ(span.lastMs, std::nullopt);
}

TEST_F(ClockFiles, NoFileNoFrames) {
    // A text file with a video extension and a path that does not exist must both give zero frames
    // and no values.
    QFile text(folder_.filePath("not-a-video.mpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();
    for (const QString& path : {text.fileName(), folder_.filePath("missing.mp4")}) {
        SCOPED_TRACE(path.toStdString());
        const ClockSpan span = readClockSpan(path, newYear);
        EXPECT_EQ(span.frames, 0);
        EXPECT_EQ(span.firstMs, std::nullopt);
        EXPECT_EQ(span.lastMs, std::nullopt);
    }
}
