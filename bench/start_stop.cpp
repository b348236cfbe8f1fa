// How long the running recorder takes from a start request to the first
// captured frame in the file, and from a stop request to a finished file.
//
//   start_stop PROTOCOL ROUNDS SECONDS
//
// Drives the recorder from outside as the hot keys do (its registered
// messages) in a world of its own, with a video playing in its capture
// area. The file's length is sampled every 2 ms while it records; afterwards ffprobe says where the
// first video packet ends, and the first sample at or past that byte is the first frame's time. The
// stop counts until the recorder reports the file closed.

#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace testsupport;

namespace {

// The byte where the first video packet ends, by ffprobe; -1 when unknown.
qint64 firstVideoPacketEnd(const QString& file) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos,size",
                 "-read_intervals", "%+#1", "-of", "csv=p=0", file});
    probe.waitForFinished(20000);
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(',');
    if (fields.size() < 2)
        return -1;
    bool okSize = false, okPos = false;
    const qint64 size = fields[0].toLongLong(&okSize);
    const qint64 pos = fields[1].toLongLong(&okPos);
    return okSize && okPos ? pos + size : -1;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: start_stop PROTOCOL ROUNDS SECONDS\n");
        return 2;
    }
    const int protocol = QString::fromLatin1(argv[1]).toInt();
    const int rounds = QString::fromLatin1(argv[2]).toInt();
    // Requests closer than about five seconds to the last one are ignored.
    const double seconds = std::max(6.0, QString::fromLatin1(argv[3]).toDouble());

    // The recorder in a world of its own, with a video playing in its
    // capture area (200,120 640x360) and the tone in the speakers.
    RunningRecorder r({{"Protocol: ", QString::number(protocol)}});
    if (!r.ready) {
        std::fprintf(stderr, "the recorder did not start\n%s\n", qPrintable(r.recorder->output()));
        return 1;
    }
    const QString folder = r.recordingFolder();
    auto stoppedCount = [&] { return r.trace().count("Recording Stopped: "); };

    std::vector<double> starts, stops;
    std::printf("%-8s %-5s %10s %10s %9s\n", "protocol", "round", "start-ms", "stop-ms", "file-MB");
    for (int round = 1; round <= rounds; ++round) {
        const QStringList before = QDir(folder).entryList(QDir::Files);
        const int stoppedBefore = stoppedCount();
        QElapsedTimer clock;
        clock.start();
        r.recordKey();
        // Samples of (ms since the request, file length) while it records.
        std::vector<std::pair<double, qint64>> samples;
        QString file;
        while (clock.elapsed() < qint64(seconds * 1000) + 15000) {
            if (file.isEmpty()) {
                const QStringList now = QDir(folder).entryList(QDir::Files);
                for (const QString& name : now)
                    if (!before.contains(name))
                        file = folder + '/' + name;
            }
            if (!file.isEmpty()) {
                const qint64 length = QFileInfo(file).size();
                samples.emplace_back(clock.nsecsElapsed() / 1e6, length);
                if (clock.elapsed() >= qint64(seconds * 1000) && length > 0)
                    break;
            }
            QCoreApplication::processEvents();
            QThread::usleep(2000);
        }
        QElapsedTimer stopClock;
        stopClock.start();
        r.recordKey();
        waitUntil([&] { return stoppedCount() > stoppedBefore; }, 60000);
        const double stopMs = stopClock.nsecsElapsed() / 1e6;

        const qint64 firstEnd = file.isEmpty() ? -1 : firstVideoPacketEnd(file);
        double startMs = -1;
        for (const auto& [at, length] : samples)
            if (firstEnd > 0 && length >= firstEnd) {
                startMs = at;
                break;
            }
        std::printf("%-8d %-5d %10.0f %10.0f %9.2f\n", protocol, round, startMs, stopMs,
                    file.isEmpty() ? 0.0 : QFileInfo(file).size() / 1048576.0);
        std::fflush(stdout);
        if (startMs >= 0)
            starts.push_back(startMs);
        stops.push_back(stopMs);
        // The recorder takes no new request for a few seconds after the last.
        QElapsedTimer pause;
        pause.start();
        waitUntil([&] { return pause.elapsed() > 5000; }, 6000);
    }
    std::printf("median   %-5s %10.0f %10.0f\n", "", median(starts), median(stops));
    return starts.size() == std::size_t(rounds) ? 0 : 1;
}
