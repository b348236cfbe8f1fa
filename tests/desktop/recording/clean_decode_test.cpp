// Recordings of every format, made one after another by the running recorder
// (one of them paused in the middle), decode from start to end without a
// single error from the decoder.

#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace testsupport;

namespace {

struct FormatCase {
    int protocol;
    const char* videoCodec; // the installed codec of format 6
};

const FormatCase kFormats[] = {
    {0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, "Motion JPEG Video Codec"},
    {7, ""}, {8, ""}};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "format " << c.protocol;
}

std::string caseName(const ::testing::TestParamInfo<FormatCase>& info) {
    return "Protocol" + std::to_string(info.param.protocol);
}

class CleanDecode : public ::testing::TestWithParam<FormatCase> {};

int countIn(const QByteArray& text, const char* what) {
    return int(text.count(what));
}

// The decoder's complaints about a file, and whether it read it to the end.
void expectCleanDecode(const QString& file) {
    const DecodeResult d = decodeFile(file);
    EXPECT_TRUE(d.ok) << file.toStdString();
    EXPECT_TRUE(d.errors.isEmpty()) << file.toStdString() << ":\n" << d.errors.toStdString();
}

} // namespace

TEST_P(CleanDecode, RecordingsInARowDecodeWithoutErrors) {
    const FormatCase& c = GetParam();
    RunningRecorder r({{"Protocol: ", QString::number(c.protocol)},
                       {"Video Codec: ", QLatin1String(c.videoCodec)}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const auto shown = [&](const char* start) {
        int n = 0;
        for (const QString& line : r.statusLines())
            n += line.startsWith(QLatin1String(start)) ? 1 : 0;
        return n;
    };
    const auto stoppedCount = [&] { return shown("Recording Stopped: "); };
    for (int take = 1; take <= 3; ++take) {
        const bool pauseInTheMiddle = take == 3;
        SCOPED_TRACE(take);
        const QStringList before = r.recordings();
        const int stoppedBefore = stoppedCount();
        const int convertedBefore = shown("Done converting: ");
        ASSERT_TRUE(pressAndWait([&] { r.recordKey(); }, [&] { return r.recordingRuns(); }))
            << r.world.shownMessages().join('|').toStdString();
        QElapsedTimer running;
        running.start();
        double pausedSeconds = 0;
        if (pauseInTheMiddle) {
            const QByteArray trace = r.trace();
            const int pauses = countIn(trace, "Recording paused");
            const int resumes = countIn(trace, "Recording resumed");
            ASSERT_TRUE(
                pressAndWait([&] { r.pauseKey(); },
                             [&] { return countIn(r.trace(), "Recording paused") > pauses; }));
            QElapsedTimer paused;
            paused.start();
            ASSERT_TRUE(
                pressAndWait([&] { r.pauseKey(); },
                             [&] { return countIn(r.trace(), "Recording resumed") > resumes; }));
            pausedSeconds = paused.elapsed() / 1000.0;
        }
        waitSeconds(pauseInTheMiddle ? 1 : 3);
        r.runsSeen = r.trace().count("RUNNING");
        ASSERT_TRUE(
            pressAndWait([&] { r.recordKey(); }, [&] { return stoppedCount() > stoppedBefore; }))
            << r.trace().right(3000).toStdString();
        // The file holds the time the graph ran, less the pause: up to the
        // moment the stop shows, less the closing.
        const double upTo = running.elapsed() / 1000.0 - pausedSeconds;
        QStringList made = r.recordings();
        for (const QString& old : before)
            made.removeAll(old);
        made.removeAll(QStringLiteral("zzzBmp[1].bmp"));
        if (c.protocol == 8) // the converter's MP4 may be there already
            made.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".mp4")); });
        ASSERT_EQ(made.size(), 1) << made.join('|').toStdString();
        const QString file = r.recordingFolder() + u'/' + made.first();
        const ProbeResult p = probeFile(file);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_TRUE(p.video() && p.audio());
        EXPECT_LE(p.duration, upTo + 0.5);
        EXPECT_GE(p.duration, upTo - 1.0);
        expectCleanDecode(file);
        if (c.protocol == 8) {
            // The MP4 written beside it when the recording ended.
            ASSERT_TRUE(
                waitUntil([&] { return shown("Done converting: ") > convertedBefore; }, 60000));
            expectCleanDecode(file.left(file.size() - 4) + QStringLiteral(".mp4"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, CleanDecode, ::testing::ValuesIn(kFormats), caseName);
