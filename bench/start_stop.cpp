// How closely a recording holds what was on the screen between the user's
// two requests, read off the picture itself: the capture area shows the
// wall clock (a clock face window), and the first and the last frame of the
// file say when they were captured.
//
//   start_stop PROTOCOL ROUNDS SECONDS [X Y W H]  the running recorder,
//                                         driven by its record request (the
//                                         bus message)
//   start_stop ffmpeg ROUNDS SECONDS [X Y W H]    ffmpeg's x11grab on the
//                                         same area, from its start to its
//                                         first frame and from 'q' to its
//                                         last frame
//
// X Y W H: the capture area and the clock face's window (default 200 120
// 640 360). A window manager that centres the windows it floats (sway does
// so for X programs) needs an area in the middle of the screen.
//
// For each round: start (ms from the request to the capture of the first
// frame), stop (ms from the stop request to the capture of the last frame),
// close (ms from the stop request to the finished file: the recorder's
// "Recording Stopped", ffmpeg's exit).

#include "tests/support/clockface.h"
#include "tests/support/clockwindow.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace testsupport;

namespace {

// The capture area, unless told otherwise.
QRect area(200, 120, 640, 360);

struct Round {
    std::optional<qint64> startMs, stopMs;
    qint64 closeMs = -1;
};

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double>& v) {
    return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

Round measure(const QString& file, qint64 startAt, qint64 stopAt, qint64 closeMs) {
    const ClockSpan span = readClockSpan(file, startAt);
    Round r;
    if (span.firstMs)
        r.startMs = *span.firstMs - startAt;
    if (span.lastMs)
        r.stopMs = *span.lastMs - stopAt;
    r.closeMs = closeMs;
    return r;
}

Round recorderRound(RunningRecorder& r, double seconds) {
    const QString folder = r.recordingFolder();
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const auto stopped = [&] {
        return r.statusLines().filter(QRegularExpression("^Recording Stopped: ")).size();
    };
    const int stoppedBefore = stopped();
    const qint64 startAt = wallClockMs();
    r.recordKey();
    waitUntil([] { return false; }, int(seconds * 1000));
    const qint64 stopAt = wallClockMs();
    QElapsedTimer close;
    close.start();
    r.recordKey();
    if (!waitUntil([&] { return stopped() > stoppedBefore; }, 60000))
        return {};
    const qint64 closeMs = close.elapsed();
    QStringList made = QDir(folder).entryList(QDir::Files);
    for (const QString& old : before)
        made.removeAll(old);
    if (made.size() != 1)
        return {};
    return measure(folder + u'/' + made.first(), startAt, stopAt, closeMs);
}

Round ffmpegRound(const QString& folder, int round, double seconds) {
    const QString file = QStringLiteral("%1/ffmpeg%2.mpg").arg(folder).arg(round);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString display = qEnvironmentVariable("DISPLAY");
    const qint64 startAt = wallClockMs();
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "x11grab", "-framerate", "30", "-video_size",
                  QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), "-i",
                  QStringLiteral("%1+%2,%3").arg(display).arg(area.left()).arg(area.top()), "-c:v",
                  "mpeg2video", "-b:v", "6000k", file});
    if (!ffmpeg.waitForStarted(10000))
        return {};
    waitUntil([] { return false; }, int(seconds * 1000));
    const qint64 stopAt = wallClockMs();
    QElapsedTimer close;
    close.start();
    ffmpeg.write("q");
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(30000))
        return {};
    return measure(file, startAt, stopAt, close.elapsed());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 8) {
        std::fprintf(stderr, "usage: start_stop PROTOCOL|ffmpeg ROUNDS SECONDS [X Y W H]\n");
        return 2;
    }
    if (argc == 8)
        area = QRect(QString::fromLatin1(argv[4]).toInt(), QString::fromLatin1(argv[5]).toInt(),
                     QString::fromLatin1(argv[6]).toInt(), QString::fromLatin1(argv[7]).toInt());
    if (area.width() < 24 || area.height() < 16) {
        std::fprintf(stderr, "start_stop: the area must be at least 24x16\n");
        return 2;
    }
    const QString what = QString::fromLatin1(argv[1]);
    const int rounds = QString::fromLatin1(argv[2]).toInt();
    const double seconds = std::max(1.0, QString::fromLatin1(argv[3]).toDouble());
    const bool ffmpeg = what == QLatin1String("ffmpeg");

    std::unique_ptr<RunningRecorder> recorder;
    QTemporaryDir scratch;
    if (!ffmpeg) {
        recorder = std::make_unique<RunningRecorder>(
            std::initializer_list<std::pair<const char*, QString>>{
                {"Protocol: ", what},
                {"xTop: ", QString::number(area.left())},
                {"yTop: ", QString::number(area.top())},
                {"xBottom: ", QString::number(area.left() + area.width())},
                {"yBottom: ", QString::number(area.top() + area.height())}});
        if (!recorder->ready) {
            std::fprintf(stderr, "the recorder did not start\n%s\n",
                         qPrintable(recorder->recorder->output()));
            return 1;
        }
    }
    ClockFaceWindow clock(area);
    if (!clock.waitReady()) {
        std::fprintf(stderr, "the clock face did not show\n");
        return 1;
    }

    std::vector<double> starts, stops, closes;
    std::printf("%-8s %-5s %9s %9s %9s\n", "format", "round", "start-ms", "stop-ms", "close-ms");
    for (int round = 1; round <= rounds; ++round) {
        const Round r = ffmpeg ? ffmpegRound(scratch.path(), round, seconds)
                               : recorderRound(*recorder, seconds);
        std::printf("%-8s %-5d %9lld %9lld %9lld\n", qPrintable(what), round,
                    r.startMs ? *r.startMs : -1LL, r.stopMs ? *r.stopMs : -1LL, r.closeMs);
        std::fflush(stdout);
        if (r.startMs)
            starts.push_back(double(*r.startMs));
        if (r.stopMs)
            stops.push_back(double(*r.stopMs));
        if (r.closeMs >= 0)
            closes.push_back(double(r.closeMs));
    }
    std::printf("median   %-5s %9.0f %9.0f %9.0f\n", qPrintable(what), median(starts),
                median(stops), median(closes));
    std::printf("worst    %-5s %9.0f %9.0f %9.0f\n", qPrintable(what), worst(starts), worst(stops),
                worst(closes));
    const bool all = starts.size() == std::size_t(rounds) && stops.size() == std::size_t(rounds);
    return all ? 0 : 1;
}
