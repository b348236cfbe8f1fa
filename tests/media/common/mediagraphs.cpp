/*
 * Helpers for the media tests. A frameless window repaints every 20 ms, which gives screen capture
 * a changing picture to record. pump keeps the event loop running for a set time.
 * buildRecordingGraph assembles one of three capture graphs from friendly filter names and pin
 * names, using Builder, which keeps the first failing step as text so that callers get an empty
 * string on success. The remaining functions run ffprobe or ffmpeg as child processes on a
 * finished file and parse their text output into a JSON object, freeze lengths, the largest gap
 * between video packet times, and stream end times.
 */
#include "mediagraphs.h"

#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "recorder/engine/filterids.h"
#include "recorder/engine/graphtoolkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWindow>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace platform::media;
using namespace recorder;

namespace mediatest {

MovingPicture::MovingPicture(const QRect& where)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint) {
    setGeometry(where);
    // The timer is parented to the widget, so it stops and is deleted together with the window.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        ++frame_;
        update();
    });
    // Every 20 ms frame_ advances and a repaint is queued, so the picture changes roughly 50 times
    // a second, faster than any capture rate used in the tests.
    timer->start(20);
    show();
}

bool MovingPicture::waitUntilShown() {
    // Drawn and a few frames further: the picture is on screen and moving.
    QElapsedTimer clock;
    clock.start();
    // Three counted frames prove the timer is running and the window is exposed, not just created;
    // the 5000 ms limit returns false instead of hanging.
    while (!(isVisible() && windowHandle() && windowHandle()->isExposed() && frame_ >= 3)) {
        if (clock.elapsed() > 5000)
            return false;
        // Handles events for at most 20 ms per pass, so the timer, the expose event and the
        // repaints can all happen inside this loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void MovingPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Background hue and moving bar both depend on frame_, so every frame differs: at frame_ 10
    // the hue is 70 and, in a 320-wide window, the bar starts at 50 % 280 = 50.
    p.fillRect(rect(), QColor::fromHsv(frame_ * 7 % 360, 200, 200));
    // std::max(1, …) keeps the modulo divisor positive when the window is 40 pixels wide or
    // narrower.
    const int x = frame_ * 5 % std::max(1, width() - 40);
    p.fillRect(x, height() / 3, 40, height() / 3, Qt::black);
    p.drawText(rect(), Qt::AlignCenter, QString::number(frame_));
}

void pump(int ms) {
    QEventLoop loop;
    // The precise timer quits a local event loop, so queued signals, timers and repaints keep
    // being handled for the whole wait, unlike a sleep.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

const char* formatName(Format f) {
    // Any value other than Mpeg2 or Avi falls through to the Mp4 name; extension below maps values
    // the same way.
    return f == Format::Mpeg2 ? "Mpeg2" : f == Format::Avi ? "Avi" : "Mp4";
}
QString extension(Format f) {
    return f == Format::Mpeg2 ? "mpg" : f == Format::Avi ? "avi" : "mp4";
}

namespace {

// Holds a graph reference and the first failure text. add still tries to add filters after a
// failure, but join does nothing once failure is set, so the returned message always names the
// first step that failed.
struct Builder {
    FilterGraph& g;
    QString failure;

    FilterPtr add(const Guid& category, const QString& name) {
        FilterPtr f = AddFilterByName(&g, category, name);
        // Only the first missing filter is reported; a null filter is still returned, so callers
        // must check failure before they use it.
        if (!f && failure.isEmpty())
            failure = "Cannot install " + name;
        return f;
    }
    void join(const FilterPtr& from, const QString& out, const FilterPtr& to, const QString& in) {
        if (!failure.isEmpty())
            return;
        PinPtr o = GetPin(from, PinDirection::Output, out), i = GetPin(to, PinDirection::Input, in);
        // A missing pin on either side and a failed direct connection give the same message,
        // naming the output and input pins.
        if (!o || !i || FAILED(g.ConnectDirect(o, i)))
            failure = "Cannot connect " + out + " to " + in;
    }
    // The first audio capture source of the category: on the test desktop,
    // the monitor of the sink playing the tone.
    FilterPtr audioSource() {
        // Fills the shared CategoryFilterCount and CategoryFilterNames; the returned status is not
        // checked, so an empty list reaches the "No audio source" case.
        ListCategoryFilters(CLSID_AudioInputDeviceCategory);
        for (int i = 0; i < CategoryFilterCount; ++i)
            if (CategoryFilterNames[i].startsWith("Monitor"))
                return add(CLSID_AudioInputDeviceCategory, CategoryFilterNames[i]);
        // Without a name starting with "Monitor", the first source in the list is used.
        if (CategoryFilterCount > 0)
            return add(CLSID_AudioInputDeviceCategory, CategoryFilterNames[0]);
        failure = "No audio source";
        return nullptr;
    }
};

} // namespace

QString buildRecordingGraph(FilterGraph& graph, Format format, const QString& file,
                            const QRect& rect) {
    // The failure starts empty; every early return below passes back either Builder's text or a
    // fixed message.
    Builder b{graph, {}};
    FilterPtr screen = b.add(CLSID_VideoInputDeviceCategory, "UScreenCapture");
    if (!screen)
        return b.failure;
    auto config = screen->query<ScreenCaptureConfig>();
    // QRect's right() and bottom() are inclusive, so one is added to each to give the far edges:
    // the 320×240 rectangle at the origin becomes 0, 0, 320, 240.
    config->SetRegion(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    config->SetFrameRate(15);
    FilterPtr audio = b.audioSource();
    // Audio is fetched before branching because every format uses it; if it failed, its message is
    // already held and the format branch returns it.
    if (format == Format::Mpeg2) {
        FilterPtr tee = b.add(CLSID_LegacyAmFilterCategory, "MainConcept InfTee Filter");
        FilterPtr enc = b.add(CLSID_LegacyAmFilterCategory, "MainConcept MPEG-2 Video Encoder");
        FilterPtr aenc = b.add(CLSID_LegacyAmFilterCategory, "MainConcept Layer II Audio Encoder");
        FilterPtr mux = b.add(CLSID_LegacyAmFilterCategory, "MainConcept MPEG Multiplexer");
        FilterPtr sink = b.add(CLSID_LegacyAmFilterCategory, "MainConcept Sink Filter");
        // All filters are added before any checks, then a single test covers every add that
        // failed.
        if (!b.failure.isEmpty())
            return b.failure;
        // The file name is set on the sink before any connections are made.
        if (FAILED(sink->query<FileSinkFilter>()->SetFileName(file)))
            return "Cannot create file";
        b.join(audio, "Capture", aenc, "XForm In");
        // The tee splits the screen picture: Output1 goes to the encoder and Output2 becomes the
        // preview branch rendered below.
        b.join(screen, "Capture", tee, "Input");
        b.join(tee, "Output1", enc, "Input");
        b.join(enc, "Output", mux, "Input0");
        b.join(mux, "Out", sink, "Input");
        b.join(aenc, "XForm Out", mux, "Input1");
        // The preview branch, with its window hidden.
        if (b.failure.isEmpty()) {
            // Render lets the graph complete the second tee branch with whatever filters it
            // chooses; the joins before it must have succeeded, which the enclosing check makes
            // sure of.
            if (FAILED(graph.Render(GetPin(tee, PinDirection::Output, "Output2"))))
                return "Cannot render the tee's second output";
            graph.videoWindow().put_AutoShow(false);
            graph.videoWindow().put_Visible(false);
        }
    } else if (format == Format::Mp4) {
        // The MP4 writer is created from its class and added directly, not looked up by friendly
        // name, so its failure gets its own message instead of going through Builder.
        FilterPtr writer = FilterRegistry::instance().createByClass(CLSID_Mp4Writer);
        if (!writer || FAILED(graph.AddFilter(writer, "MP4 Writer")))
            return "Cannot install MP4 Writer";
        FilterPtr wrapper = b.add(CLSID_LegacyAmFilterCategory, "ACM Wrapper");
        if (!b.failure.isEmpty())
            return b.failure;
        if (FAILED(writer->query<FileSinkFilter>()->SetFileName(file)))
            return "Cannot create file";
        // Audio reaches the writer through the ACM Wrapper, while video connects straight to the
        // writer's Video pin.
        b.join(audio, "Capture", wrapper, "Input");
        b.join(wrapper, "Output", writer, "Audio");
        b.join(screen, "Capture", writer, "Video");
    } else {
        FilterPtr mux = b.add(CLSID_LegacyAmFilterCategory, "AVI Mux");
        FilterPtr sink = b.add(CLSID_LegacyAmFilterCategory, "File writer");
        if (!b.failure.isEmpty())
            return b.failure;
        if (FAILED(sink->query<FileSinkFilter>()->SetFileName(file)))
            return "Cannot create file";
        b.join(screen, "Capture", mux, "Input 01");
        b.join(audio, "Capture", mux, "Input 02");
        b.join(mux, "AVI Out", sink, "Input");
        // Interleaving is set only after the mux is connected; any missing interface or failed
        // call gives one message.
        auto interleave = mux->query<ConfigInterleaving>();
        if (!interleave || FAILED(interleave->put_Mode(INTERLEAVE_CAPTURE)) ||
            FAILED(interleave->put_Interleaving(50000000, 0)) ||
            FAILED(mux->query<ConfigAviMux>()->SetMasterStream(1)))
            return "Cannot set interleaving";
    }
    // Empty when every join above succeeded.
    return b.failure;
}

namespace {

QByteArray run(const QString& program, const QStringList& args, bool stderrToo = false) {
    QProcess p;
    // Merged channels put stderr into the stdout stream read below; without this, only stdout
    // would be returned.
    if (stderrToo)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits for at most 60 s; whatever stdout holds by then is returned, and the exit status is
    // not checked.
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

} // namespace

QJsonObject probe(const QString& file) {
    const QByteArray out =
        run("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", file});
    // Output that is not a JSON object gives an empty QJsonObject, which is how callers see a
    // failure.
    return QJsonDocument::fromJson(out).object();
}

Freezes freezes(const QString& file) {
    const QString log =
        QString::fromUtf8(run("ffmpeg",
                              {"-hide_banner", "-nostats", "-i", file, "-vf",
                               "freezedetect=n=0.001:d=0.4", "-map", "0:v:0", "-f", "null", "-"},
                              true));
    Freezes result;
    // Matches both freeze_start and freeze_duration values in the order ffmpeg prints them, so
    // each duration is paired with the start just before it.
    static const QRegularExpression re("freeze_(start|duration): ([0-9.]+)");
    double start = -1;
    bool open = false;
    for (auto it = re.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        const double v = m.captured(2).toDouble();
        if (m.captured(1) == QLatin1String("start")) {
            start = v;
            open = true;
        } else {
            open = false;
            // A freeze that starts within 0.01 s of zero counts as the startup freeze; for
            // example, start 0, duration 0.8, then start 2.1, duration 0.5 gives atStart 0.8 and
            // longestLater 0.5.
            if (start < 0.01)
                result.atStart = v;
            else
                result.longestLater = std::max(result.longestLater, v);
        }
    }
    // A freeze still running at the end has a start but no duration.
    if (open)
        result.longestLater = 99;
    return result;
}

double largestVideoStep(const QString& file) {
    const QByteArray out = run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "packet=pts_time", "-of", "csv=p=0", file});
    QList<double> times;
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty() && line.trimmed() != "N/A")
            times << line.trimmed().toDouble();
    // Sorting makes each step the gap between neighbouring timestamps whatever order the packets
    // came in; for 0, 0.067 and 0.2 the largest step is 0.133. With fewer than two times the
    // result is 0.
    std::sort(times.begin(), times.end());
    double step = 0;
    for (int i = 1; i < times.size(); ++i)
        step = std::max(step, times[i] - times[i - 1]);
    return step;
}

double streamEnd(const QString& file, const QString& stream) {
    const QByteArray out =
        run("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                        "packet=pts_time,duration_time", "-of", "csv=p=0", file});
    double end = 0;
    for (const QByteArray& line : out.split('\n')) {
        // Each line should be "pts,duration"; lines with another number of fields, such as blank
        // ones, are skipped.
        const QList<QByteArray> f = line.trimmed().split(',');
        if (f.size() == 2)
            end = std::max(end, f[0].toDouble() + f[1].toDouble());
    }
    return end;
}

} // namespace mediatest
