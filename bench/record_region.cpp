// Records a screen region through the recorder's engine, as the recorder
// does, and reports what it cost.
//
//   record_region PROTOCOL LEFT TOP WIDTH HEIGHT FPS KBPS SECONDS FILE [--with-audio]
//                 [--report EVERY]
//
// Prints one line at the end: "recorded=<s> stop_request=<s> captured=<n>
// written=<n> repeated=<n> dropped=<n> cpu=<s>": the seconds the graph ran
// (to the finished file), the seconds from the start of its run to the stop
// request, CPU seconds from the build to the stop, and what the screen
// source's rate keeper counted while it ran (frames captured, written,
// repeated to fill a late capture, dropped).
// With --report, as the graph runs, every EVERY seconds after and once more
// at the stop request, a line of the totals so far: "at=<s> captured=<n> written=<n>
// repeated=<n> dropped=<n> cpu=<s> rss_kb=<n>", the last being the resident
// memory of the process at that moment.
// Settings live in a throw-away data folder.

#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/pumpwait.h"
#include "platform/desktop/screens.h"
#include "platform/media/filterregistry.h"
#include "platform/media/gstref.h"
#include "recorder/control/recordingstart.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/engine/recordingengine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/gst.h>

#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Frames the screen source's rate keeper saw: captured in, written out,
// repeated to fill gaps, dropped. The first one in the pipeline is the source's.
struct RateStats {
    guint64 in = 0, out = 0, duplicated = 0, dropped = 0;
};

// The screen source's own rate keeper: the first videorate in the pipeline
// that sits next to the screen grabber; none when there is no such element.
platform::media::ElementRef sourceRate(GstElement* pipeline) {
    platform::media::ElementRef rate;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (!rate && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        GstObject* parent = gst_object_get_parent(GST_OBJECT(element));
        bool beside = false;
        if (parent) {
            GstIterator* siblings = gst_bin_iterate_elements(GST_BIN(parent));
            GValue s = G_VALUE_INIT;
            while (gst_iterator_next(siblings, &s) == GST_ITERATOR_OK) {
                GstElementFactory* f = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&s)));
                beside = beside || (f && g_str_equal(GST_OBJECT_NAME(f), "ximagesrc"));
                g_value_reset(&s);
            }
            g_value_unset(&s);
            gst_iterator_free(siblings);
            gst_object_unref(parent);
        }
        if (factory && g_str_equal(GST_OBJECT_NAME(factory), "videorate") && beside)
            rate = platform::media::ElementRef::addRef(element);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return rate;
}

RateStats rateStats(GstElement* rate) {
    RateStats stats;
    if (rate)
        g_object_get(rate, "in", &stats.in, "out", &stats.out, "duplicate", &stats.duplicated,
                     "drop", &stats.dropped, nullptr);
    return stats;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory of this process now, in kB (the second field of statm, in pages).
long long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 10) {
        std::fprintf(stderr,
                     "usage: record_region PROTOCOL LEFT TOP WIDTH HEIGHT FPS KBPS SECONDS FILE "
                     "[--with-audio] [--report EVERY]\n");
        return 2;
    }
    // Caches (GStreamer's list of plugins among them) stay the user's, as for
    // the recorder itself: a fresh one would add a plugin scan to the run.
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
        qputenv("XDG_CACHE_HOME", (QDir::homePath() + QStringLiteral("/.cache")).toUtf8());
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("PELLORA_MSGBOX_LOG", (home.path() + QStringLiteral("/messages")).toUtf8());

    using namespace recorder;
    RecordingEngine engine;
    RecordingRequest request;
    // The settings templates of the program folder next to this build.
    const QString programs =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    platform::setProgramFolder(programs);
    facts().ProgramFolder = programs;
    facts().Monitors = platform::monitorCount();
    request.screen.DesktopBounds = QGuiApplication::primaryScreen()->geometry();
    SettingsStore& store = settingsStore();
    if (!store.locateSettings())
        return 1;
    Settings& s = store.record;
    s.Protocol = args[1].toInt();
    s.xTop = args[2].toInt();
    s.yTop = args[3].toInt();
    s.xBottom = s.xTop + args[4].toInt();
    s.yBottom = s.yTop + args[5].toInt();
    s.FrameRate = args[6].toFloat();
    s.VideoBitrate = args[7].toInt();
    const double seconds = args[8].toDouble();
    const bool withAudio = args.contains(QStringLiteral("--with-audio"));
    const qsizetype reportAt = args.indexOf(QStringLiteral("--report"));
    const double reportEvery =
        reportAt > 0 && reportAt + 1 < args.size() ? args[reportAt + 1].toDouble() : 0.0;
    if (reportAt > 0 && reportEvery <= 0) {
        std::fprintf(stderr, "--report needs a number of seconds above 0\n");
        return 2;
    }
    s.Screen = 1;
    s.VideoOnly = withAudio ? 0 : 1;
    s.Spekto = 1;
    s.AudioSource = QStringLiteral("VarAru5");
    s.AudioOutput = QStringLiteral("Out");
    s.VideoPreview = 0;
    s.Hide = 0;
    store.saveSettings();
    request.outputFile = QFileInfo(args[9]).absoluteFilePath();

    // The recorder loads its filters at start-up, not per recording.
    platform::media::FilterRegistry::instance();
    const double cpuBefore = cpuSeconds();
    // The recording's time runs from the moment the graph runs to its stop.
    if (startRecording(engine, request, {}) != 1) {
        std::fprintf(stderr, "the recording did not start\n");
        return 1;
    }
    const qint64 runningAt = engine.runningSinceMs();
    const platform::media::ElementRef rate = sourceRate(engine.pipeline());
    auto report = [&] {
        const RateStats r = rateStats(rate.get());
        std::printf(
            "at=%.3f captured=%llu written=%llu repeated=%llu dropped=%llu cpu=%.3f "
            "rss_kb=%lld\n",
            (steadyNowMs() - runningAt) / 1000.0, static_cast<unsigned long long>(r.in),
            static_cast<unsigned long long>(r.out), static_cast<unsigned long long>(r.duplicated),
            static_cast<unsigned long long>(r.dropped), cpuSeconds() - cpuBefore, residentKb());
        std::fflush(stdout);
    };
    QTimer reporter;
    reporter.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reporter, &QTimer::timeout, report);
    if (reportEvery > 0) {
        report();
        reporter.start(int(reportEvery * 1000));
    }
    platform::pumpWait(
        int(std::max<qint64>(0, qint64(seconds * 1000) - (steadyNowMs() - runningAt))));
    reporter.stop();
    if (reportEvery > 0)
        report();
    // Counted while running: stopping resets the counters.
    const RateStats stats = rateStats(rate.get());
    const double stopRequest = (steadyNowMs() - runningAt) / 1000.0;
    engine.stop();
    const double recorded = (steadyNowMs() - runningAt) / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("recorded=%.2f stop_request=%.3f captured=%llu written=%llu repeated=%llu "
                "dropped=%llu cpu=%.3f\n",
                recorded, stopRequest, static_cast<unsigned long long>(stats.in),
                static_cast<unsigned long long>(stats.out),
                static_cast<unsigned long long>(stats.duplicated),
                static_cast<unsigned long long>(stats.dropped), cpu);
    engine.reset();
    return 0;
}
