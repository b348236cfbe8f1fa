// Screen and audio capture sources.
#include "platform/capture/capturebackend.h"
#include "platform/media/driftkeeper.h"
#include "platform/media/elementproperties.h"
#include "platform/media/filtermakers.h"
#include "platform/media/interfaces.h"
#include "platform/media/pulsedevices.h"
#include "platform/media/screenconvert.h"

#include <algorithm>
#include <cstdlib>

namespace platform::media {

bool linkChain(std::initializer_list<GstElement*> elements) {
    GstElement* prev = nullptr;
    for (GstElement* e : elements) {
        if (!e)
            return false;
        if (prev && !gst_element_link(prev, e))
            return false;
        prev = e;
    }
    return true;
}

namespace {

using capture::ScreenSourceSettings;

// A region given by its edges (right and bottom exclusive, in any order) as
// a rectangle; empty when it has no area.
QRect regionRect(int left, int top, int right, int bottom) {
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), b = std::max(top, bottom);
    if (r <= l || b <= t)
        return {};
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// The elements of a screen source: the capture back-end's source (on X11
// ximagesrc → rate caps) → queue → screen converter → videoconvert → I420 →
// videorate, with a probe that drops a frame whose time is not after the one
// before (seen right after a resume). The picture leaves in I420, which
// every encoder takes, converted once (by the screen converter from a 32-bit
// screen; videoconvert only passes it on then, and converts what other
// screens give); and in ordinary memory, so the rate keeper can restamp a
// frame without copying the screen image.
class ScreenElements {
public:
    ScreenElements(const FilterPtr& f) {
        source_ = capture::captureBackend().makeScreenSource(GST_BIN(f->bin()));
        // Conversion runs on a thread of its own, so a slow frame never makes
        // the next capture late.
        GstElement* queue = f->addElement(makeElement("queue"));
        GstElement* screen =
            registerScreenConvert() ? f->addElement(makeElement(kScreenConvertFactory)) : nullptr;
        GstElement* convert = f->addElement(makeElement("videoconvert"));
        GstElement* format = f->addElement(makeElement("capsfilter"));
        rate_ = f->addElement(makeElement("videorate"));
        if (!source_ || !queue || !screen || !convert || !format || !rate_)
            return;
        g_object_set(queue, "max-size-buffers", 4u, "max-size-bytes", 0u, "max-size-time",
                     guint64(0), nullptr);
        // Screen pictures need neither dithering nor chroma filtering: the
        // plain conversion is the fast one.
        gst_util_set_object_arg(G_OBJECT(convert), "dither", "none");
        gst_util_set_object_arg(G_OBJECT(convert), "chroma-mode", "none");
        CapsRef i420 = CapsRef::adopt(
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr));
        g_object_set(format, "caps", i420.get(), nullptr);
        ok_ = linkChain({source_->output(), queue, screen, convert, format, rate_});
        PadRef pad = PadRef::adopt(gst_element_get_static_pad(source_->output(), "src"));
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &ScreenElements::dropStale,
                          new GstClockTime(GST_CLOCK_TIME_NONE),
                          [](gpointer p) { delete static_cast<GstClockTime*>(p); });
    }
    bool ok() const { return ok_; }
    GstElement* last() const { return rate_; }

    void apply(ScreenSourceSettings s) {
        if (!ok_)
            return;
        s.framesPerSecond = std::clamp(s.framesPerSecond, 1, 120);
        source_->apply(s);
    }

private:
    static GstPadProbeReturn dropStale(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* last = static_cast<GstClockTime*>(data);
        GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime t = GST_BUFFER_PTS(buf);
        if (GST_CLOCK_TIME_IS_VALID(t)) {
            if (GST_CLOCK_TIME_IS_VALID(*last) && t <= *last)
                return GST_PAD_PROBE_DROP;
            *last = t;
        }
        return GST_PAD_PROBE_OK;
    }

    std::unique_ptr<capture::ScreenSource> source_;
    GstElement* rate_ = nullptr;
    bool ok_ = false;
};

class ScreenConfig : public ScreenCaptureConfig {
public:
    explicit ScreenConfig(std::shared_ptr<ScreenElements> e) : e_(std::move(e)) {
        e_->apply(settings_);
    }
    HRESULT SetRegion(int left, int top, int right, int bottom) override {
        settings_.area = regionRect(left, top, right, bottom);
        e_->apply(settings_);
        return S_OK;
    }
    HRESULT SetFrameRate(int fps) override {
        if (fps <= 0)
            return E_INVALIDARG;
        settings_.framesPerSecond = fps;
        e_->apply(settings_);
        return S_OK;
    }

private:
    std::shared_ptr<ScreenElements> e_;
    ScreenSourceSettings settings_;
};

// The background source keeps its last set-up for the next instance.
ScreenSourceSettings& lastBackgroundSetup() {
    static ScreenSourceSettings s;
    return s;
}

class BackgroundSetup : public BackgroundScreenSetup {
public:
    explicit BackgroundSetup(std::shared_ptr<ScreenElements> e) : e_(std::move(e)) {
        e_->apply(lastBackgroundSetup());
    }
    HRESULT Setup(const std::int64_t (&v)[13]) override {
        ScreenSourceSettings s;
        s.framesPerSecond = static_cast<int>(v[0]);
        s.area = regionRect(static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4]),
                            static_cast<int>(v[5]));
        s.pointer = v[9] != 0;
        // In background mode the picked window is captured itself, where the
        // back-end can follow a window; the region otherwise.
        const bool followWindow =
            v[12] && capture::captureBackend().supports(capture::CaptureFeature::WindowCapture);
        s.window = followWindow ? static_cast<std::uint64_t>(v[11]) : 0;
        if (s.framesPerSecond <= 0)
            return E_INVALIDARG;
        lastBackgroundSetup() = s;
        e_->apply(s);
        return S_OK;
    }

private:
    std::shared_ptr<ScreenElements> e_;
};

FilterPtr screenFilter(const FilterDescriptor& d, bool background) {
    FilterPtr f = Filter::create(d.friendlyName);
    auto elements = std::make_shared<ScreenElements>(f);
    if (!elements->ok())
        return nullptr;
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, elements->last(), "src");
    if (background)
        f->addInterface(std::make_unique<BackgroundSetup>(elements));
    else
        f->addInterface(std::make_unique<ScreenConfig>(elements));
    return f;
}

// Audio source output pin settings: format and buffer size.
class PulseOutputConfig : public StreamConfig, public BufferNegotiation {
public:
    PulseOutputConfig(GstElement* src, GstElement* caps) : src_(src), caps_(caps) {}
    HRESULT GetFormat(StreamFormat& f) const override {
        f = format_;
        return S_OK;
    }
    HRESULT SetFormat(const StreamFormat& f) override {
        if (f.video || f.sampleRate <= 0 || f.channels <= 0)
            return E_INVALIDARG;
        format_ = f;
        const char* fmt = f.bitsPerSample == 8 ? "U8" : f.bitsPerSample == 32 ? "S32LE" : "S16LE";
        CapsRef caps = CapsRef::adopt(
            gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, fmt, "rate", G_TYPE_INT,
                                f.sampleRate, "channels", G_TYPE_INT, f.channels, nullptr));
        g_object_set(caps_, "caps", caps.get(), nullptr);
        return S_OK;
    }
    HRESULT SuggestAllocatorProperties(const AllocatorProperties& p) override {
        props_ = p;
        const long bytesPerSecond = static_cast<long>(format_.sampleRate) * format_.channels *
                                    std::max(1, format_.bitsPerSample / 8);
        if (p.bufferSize > 0 && bytesPerSecond > 0) {
            const gint64 latencyUs = std::max<gint64>(1000, static_cast<gint64>(p.bufferSize) *
                                                                1000000 / bytesPerSecond);
            const long count = p.buffers > 0 ? p.buffers : 4;
            g_object_set(src_, "latency-time", latencyUs, "buffer-time",
                         std::max<gint64>(latencyUs * count, 200000), nullptr);
        }
        return S_OK;
    }
    HRESULT GetAllocatorProperties(AllocatorProperties& p) const override {
        p = props_;
        return S_OK;
    }

private:
    GstElement* src_;
    GstElement* caps_;
    StreamFormat format_{false, 0, 0, 0, 44100, 2, 16};
    AllocatorProperties props_;
};

// An input line of a PulseAudio source: its port.
class PortMixer : public AudioInputMixer {
public:
    PortMixer(QString source, QString port) : source_(std::move(source)), port_(std::move(port)) {}
    HRESULT put_Enable(bool enable) override {
        if (!enable || port_.isEmpty())
            return S_OK; // one port is always active; another one's enabling replaces it
        return setPulseSourcePort(source_, port_) ? S_OK : E_FAIL;
    }
    HRESULT get_Enable(bool& enable) const override {
        enable = false;
        for (const auto& s : listPulseSources())
            if (s.name == source_)
                enable = s.activePort == port_ || s.ports.empty();
        return S_OK;
    }
    HRESULT put_MixLevel(double level) override {
        return setPulseSourceVolume(source_, std::clamp(level, 0.0, 1.0)) ? S_OK : E_FAIL;
    }
    HRESULT get_MixLevel(double& level) const override {
        return getPulseSourceVolume(source_, level) ? S_OK : E_FAIL;
    }

private:
    QString source_, port_;
};

class LoopbackSetup : public LoopbackAudioSetup {
public:
    HRESULT Setup(int mode, int format) override {
        mode_ = mode;
        format_ = format;
        return S_OK;
    }

private:
    int mode_ = 0, format_ = 0;
};

// The sound server moves a recording stream to another source when its own
// goes away. A recording of a named source must not go on with some other
// sound without a word: the move is an error of the graph.
void onSourceMoved(GObject* src, GParamSpec*, gpointer) {
    gchar* wantedText = nullptr;
    gchar* currentText = nullptr;
    g_object_get(src, "device", &wantedText, "current-device", &currentText, nullptr);
    const GCharPtr wanted(wantedText), current(currentText);
    if (!wanted.get() || !current.get() || g_strcmp0(wanted.get(), current.get()) == 0)
        return;
    GError* error = g_error_new(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
                                "The sound source %s is no longer available", wanted.get());
    gst_element_post_message(GST_ELEMENT(src),
                             gst_message_new_error(GST_OBJECT(src), error, "the stream was moved"));
    g_error_free(error);
}

// Moves the times of the sound source's blocks as its drift keeper says; a
// flush starts the keeping over. Each new correction goes to the GStreamer log
// (GST_DEBUG=default:4), and each window's shortest wait too (default:5).
struct KeptDrift {
    GstElement* source; // owns the pad the probe sits on
    DriftKeeper keeper;
    std::int64_t shift = 0; // the last correction, to log each change
    int windows = 0;        // the keeper's windows logged
};

// The largest correction the keeper applies.
constexpr std::int64_t kMostShift = 10 * static_cast<std::int64_t>(GST_SECOND);

GstPadProbeReturn keepDrift(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* kept = static_cast<KeptDrift*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            kept->keeper.restart();
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstRef<GstClock> clock = GstRef<GstClock>::adopt(gst_element_get_clock(kept->source));
    if (!clock.get() || !GST_BUFFER_PTS_IS_VALID(buffer) || !GST_BUFFER_DURATION_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    const auto now =
        GST_CLOCK_DIFF(gst_element_get_base_time(kept->source), gst_clock_get_time(clock.get()));
    const auto pts = static_cast<std::int64_t>(GST_BUFFER_PTS(buffer));
    const std::int64_t shift = kept->keeper.observe(
        pts, pts + static_cast<std::int64_t>(GST_BUFFER_DURATION(buffer)), now);
    if (kept->keeper.windowsClosed() != kept->windows) {
        kept->windows = kept->keeper.windowsClosed();
        GST_DEBUG_OBJECT(kept->source,
                         "shortest wait %" G_GINT64_FORMAT " ms in the window to %" GST_TIME_FORMAT,
                         kept->keeper.lastShortestWait() / GST_MSECOND,
                         GST_TIME_ARGS(GST_BUFFER_PTS(buffer)));
    }
    if (shift != kept->shift) {
        GST_INFO_OBJECT(kept->source,
                        "sound times moved by %" G_GINT64_FORMAT " ms at %" GST_TIME_FORMAT,
                        shift / GST_MSECOND, GST_TIME_ARGS(GST_BUFFER_PTS(buffer)));
        kept->shift = shift;
    }
    // A correction of seconds is no drift: a clock or base time not yet set,
    // say. Left alone, the rate keeper would fill all of it with silence.
    if (std::abs(shift) > kMostShift) {
        GST_WARNING_OBJECT(kept->source, "sound times %" G_GINT64_FORMAT " ms off the clock, left",
                           shift / GST_MSECOND);
        return GST_PAD_PROBE_OK;
    }
    if (shift != 0) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(std::max<std::int64_t>(0, pts + shift));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

// The sound source's blocks, in microseconds.
constexpr gint64 kSoundBlockUs = 10000;

// pulsesrc → caps → audiorate (so the audio starts at 0 and has no holes),
// with the source's drift kept off its times.
FilterPtr pulseFilter(const QString& friendlyName, const QString& device,
                      const QString& outputPin) {
    FilterPtr f = Filter::create(friendlyName);
    GstElement* src = f->addElement(makeElement("pulsesrc"));
    GstElement* caps = f->addElement(makeElement("capsfilter"));
    GstElement* rate = f->addElement(makeElement("audiorate"));
    if (!linkChain({src, caps, rate}))
        return nullptr;
    if (!device.isEmpty()) {
        g_object_set(src, "device", device.toUtf8().constData(), nullptr);
        if (!device.startsWith(u'@')) // "@DEFAULT_MONITOR@" follows the default on purpose
            g_signal_connect(src, "notify::current-device", G_CALLBACK(onSourceMoved), nullptr);
    }
    // A short capture buffer: less sound is left unread when the graph stops.
    g_object_set(src, "client-name", "Pellora Video Capture", "buffer-time",
                 static_cast<gint64>(100000), "latency-time", kSoundBlockUs, nullptr);
    // The source times its blocks by counting samples only; keeping them on
    // the clock is the drift keeper's work, and the rate keeper takes up each
    // of its corrections whole.
    gst_util_set_object_arg(G_OBJECT(src), "slave-method", "none");
    g_object_set(rate, "tolerance", static_cast<guint64>(DriftKeeper::kStepNs / 2), nullptr);
    PadRef srcPad = PadRef::adopt(gst_element_get_static_pad(src, "src"));
    gst_pad_add_probe(
        srcPad.get(),
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        keepDrift, new KeptDrift{src, DriftKeeper(kSoundBlockUs * GST_USECOND)},
        [](gpointer p) { delete static_cast<KeptDrift*>(p); });
    PinPtr out = f->addStaticPin(outputPin, PinDirection::Output, rate, "src");
    f->addInterface(std::make_unique<ElementPropertyPages>(src));
    auto config = std::make_unique<PulseOutputConfig>(src, caps);
    config->SetFormat(StreamFormat{false, 0, 0, 0, 44100, 2, 16});
    out->addInterface(std::move(config));
    return f;
}

} // namespace

FilterPtr makeScreenCapture(const FilterDescriptor& d) {
    return screenFilter(d, false);
}

FilterPtr makeBackgroundScreenSource(const FilterDescriptor& d) {
    return screenFilter(d, true);
}

FilterPtr makeLoopbackAudioSource(const FilterDescriptor& d) {
    FilterPtr f =
        pulseFilter(d.friendlyName, QStringLiteral("@DEFAULT_MONITOR@"), d.outputs.value(0));
    if (f)
        f->addInterface(std::make_unique<LoopbackSetup>());
    return f;
}

FilterPtr makeDefaultAudioSource(const FilterDescriptor& d) {
    return pulseFilter(d.friendlyName, QString(), d.outputs.value(0));
}

FilterPtr makePulseSourceFilter(const PulseSource& source) {
    FilterPtr f = pulseFilter(source.description, source.name, QStringLiteral("Capture"));
    if (!f)
        return nullptr;
    // Input pins stand for the source's lines; they carry no stream.
    auto addLine = [&](const QString& pinName, const QString& port) {
        PinPtr pin = f->addPin(pinName, PinDirection::Input, {});
        pin->addInterface(std::make_unique<PortMixer>(source.name, port));
    };
    if (source.monitor)
        addLine(QStringLiteral("Stereo Mix"), QString());
    else
        for (const auto& port : source.ports)
            addLine(port.description.isEmpty() ? port.name : port.description, port.name);
    return f;
}

} // namespace platform::media
