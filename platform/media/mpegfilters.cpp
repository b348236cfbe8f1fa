// The MPEG filters: MPEG-2 video encoder, Layer II audio encoder, program
// stream multiplexer, image scaler and sink, each with its parameter set.
#include "platform/media/elementproperties.h"
#include "platform/media/filtermakers.h"
#include "platform/media/interfaces.h"
#include "platform/media/mpeg2encoder.h"
#include "platform/media/parameterset.h"

namespace platform::media {

namespace {

constexpr Guid kSinkWriteMode = Guid::parse("{4CA841F8-9677-4D23-B0BC-D033BB96D8A4}");
constexpr Guid kMuxMode = Guid::parse("{6E7564E3-05FA-417A-AA8E-50E474537EC3}");
constexpr Guid kScaleActive = Guid::parse("{A68F13F1-CC33-436A-BCBF-0A5C95EBE27F}");
constexpr Guid kScaleWidth = Guid::parse("{04B86B7E-C04B-448F-BFF5-2A50F1945ACD}");
constexpr Guid kScaleHeight = Guid::parse("{32A5E96D-2AC3-4D46-BF70-431BEE62DF35}");
constexpr Guid kRateMode = Guid::parse("{CD701824-5F65-4520-8DB0-26548212808C}");
constexpr Guid kMinRate = Guid::parse("{38A26DF5-D04E-4931-BBC2-19097F812069}");
constexpr Guid kMaxRate = Guid::parse("{51EB9A74-B317-4FBB-832B-CA5C2DAA193F}");
constexpr Guid kBitRate = Guid::parse("{BDD50372-38E2-4A26-BA15-482B70EE136C}");
constexpr Guid kClosedGop = Guid::parse("{937DD7FB-8D25-4754-8B80-5B14E1F399E2}");
constexpr Guid kIntraVlc = Guid::parse("{C65C2BF0-9AAC-4A5C-B828-ACB5975C6308}");
constexpr Guid kLevel = Guid::parse("{68AB7A6D-A427-467B-B39D-6651E50C22C4}");
constexpr Guid kProfile = Guid::parse("{FDD66DC1-DB28-4DF9-ADE8-1FAD172FF045}");
constexpr Guid kVideoFormat = Guid::parse("{56D56480-BD09-4F97-A59F-525086A8A70B}");
constexpr Guid kTvStandard = Guid::parse("{E54F50CD-E336-4872-8710-34199CF72FFA}");
constexpr Guid kAspect = Guid::parse("{57B6D4ED-52D6-4099-9528-C10995465C00}");
constexpr Guid kAudioRateIndex = Guid::parse("{43662001-6552-4F28-81C7-4227048B0A41}");

// The frame rates MPEG-2 video can carry; the encoder's rate keeper turns
// any other rate into the nearest of them.
GstCaps* mpeg2VideoCaps() {
    return gst_caps_from_string(
        "video/x-raw, format=(string)I420, framerate=(fraction){ 24000/1001, 24/1, "
        "25/1, 30000/1001, 30/1, 50/1, 60000/1001, 60/1 }");
}

Variant i4(std::int32_t v) {
    return {VarType::I4, v};
}

// MPEG-1 Layer II bit rates by index, kbit/s.
constexpr int kLayer2Rates[15] = {0,   32,  48,  56,  64,  80,  96, 112,
                                  128, 160, 192, 224, 256, 320, 384};

class FileSink : public FileSinkFilter {
public:
    explicit FileSink(GstElement* sink) : sink_(ElementRef::addRef(sink)) {}
    HRESULT SetFileName(const QString& name) override {
        if (name.isEmpty())
            return E_INVALIDARG;
        GstState state = GST_STATE_NULL;
        gst_element_get_state(sink_.get(), &state, nullptr, 0);
        if (state > GST_STATE_READY)
            return VFW_E_WRONG_STATE;
        file_ = name;
        g_object_set(sink_.get(), "location", name.toUtf8().constData(), nullptr);
        return S_OK;
    }
    HRESULT GetCurFile(QString& name) const override {
        name = file_;
        return file_.isEmpty() ? E_FAIL : S_OK;
    }

private:
    ElementRef sink_;
    QString file_;
};

} // namespace

FilterPtr makeMpeg2VideoEncoder(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* convert = f->addElement(makeElement("videoconvert"));
    // DVD video formats fix the picture size and rate: scaled here (with
    // borders where the shapes differ); the rate the caps ask for is made by
    // the screen source's own rate keeper, so frames are restamped only once.
    GstElement* scale = f->addElement(makeElement("videoscale"));
    GstElement* caps = f->addElement(makeElement("capsfilter"));
    GstElement* enc = f->addElement(makeElement(kMpeg2EncoderFactory));
    if (!linkChain({convert, scale, caps, enc}))
        return nullptr;
    g_object_set(scale, "add-borders", TRUE, nullptr);
    CapsRef i420 = CapsRef::adopt(mpeg2VideoCaps());
    g_object_set(caps, "caps", i420.get(), nullptr);
    ElementRef capsRef = ElementRef::addRef(caps);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, convert, "sink");
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, enc, "src");

    // Rate control: 0 keeps the rate between the minimum and maximum, 1
    // holds it constant. GOP length follows the DVD video format.
    auto params = std::make_unique<MappedParameterSet>();
    auto rateMode = std::make_shared<int>(0);
    ElementRef e = ElementRef::addRef(enc);
    auto setInt = [e](const char* prop) {
        return [e, prop](std::int32_t v) {
            g_object_set(e.get(), prop, static_cast<gint>(v), nullptr);
            return S_OK;
        };
    };
    auto setBool = [e](const char* prop) {
        return [e, prop](std::int32_t v) {
            g_object_set(e.get(), prop, v ? TRUE : FALSE, nullptr);
            return S_OK;
        };
    };
    params->define(kRateMode, i4(0), [e, rateMode](std::int32_t v) {
        *rateMode = v;
        if (v == 1) {
            gint current = 0;
            g_object_get(e.get(), "bitrate", &current, nullptr);
            g_object_set(e.get(), "min-bitrate", current, "max-bitrate", current, nullptr);
        }
        return S_OK;
    });
    params->define(kMinRate, i4(0), setInt("min-bitrate"));
    params->define(kMaxRate, i4(0), setInt("max-bitrate"));
    params->define(kBitRate, i4(4000000), [e, rateMode](std::int32_t v) {
        if (v < 100000)
            return E_INVALIDARG;
        g_object_set(e.get(), "bitrate", static_cast<gint>(v), nullptr);
        if (*rateMode == 1)
            g_object_set(e.get(), "min-bitrate", v, "max-bitrate", v, nullptr);
        return S_OK;
    });
    params->define(kClosedGop, i4(0), setBool("closed-gop"));
    params->define(kIntraVlc, i4(0), setBool("intra-vlc"));
    params->define(kLevel, i4(0), setInt("level"));
    params->define(kProfile, i4(0), setInt("profile"));
    params->define(kVideoFormat, i4(0), [e, capsRef](std::int32_t v) {
        // PAL DVDs keep 12 frames per GOP, NTSC ones and the rest 15.
        g_object_set(e.get(), "gop-size", v == 3 ? 12 : 15, nullptr);
        CapsRef wanted = CapsRef::adopt(
            v == 4   ? gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                           G_TYPE_INT, 720, "height", G_TYPE_INT, 480, "framerate",
                                           GST_TYPE_FRACTION, 30000, 1001, nullptr)
            : v == 3 ? gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                           G_TYPE_INT, 720, "height", G_TYPE_INT, 576, "framerate",
                                           GST_TYPE_FRACTION, 25, 1, nullptr)
                     : mpeg2VideoCaps());
        g_object_set(capsRef.get(), "caps", wanted.get(), nullptr);
        return S_OK;
    });
    params->define(kTvStandard, i4(0), [e](std::int32_t v) {
        g_object_set(e.get(), "video-format", v == 1 ? 3 : v == 2 ? 4 : 0, nullptr);
        return S_OK;
    });
    params->define(kAspect, i4(0), setInt("aspect"));
    f->addInterface(std::move(params));
    f->addInterface(std::make_unique<ElementPropertyPages>(enc));
    return f;
}

FilterPtr makeLayer2AudioEncoder(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    // A thread of its own: a capture source blocked by the multiplexer would
    // leave its last fraction of a second unread when the graph stops.
    GstElement* queue = f->addElement(makeElement("queue"));
    GstElement* convert = f->addElement(makeElement("audioconvert"));
    GstElement* resample = f->addElement(makeElement("audioresample"));
    // 48 kHz stereo: what every MPEG program stream and DVD accepts.
    GstElement* format = f->addElement(makeElement("capsfilter"));
    GstElement* enc = f->addElement(makeElement("avenc_mp2"));
    // The libav wrapper moves times by 1000 hours; this puts them back.
    GstElement* fix = f->addElement(makeElement("identity"));
    if (!linkChain({queue, convert, resample, format, enc, fix}))
        return nullptr;
    CapsRef rate48k = CapsRef::adopt(gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, 48000,
                                                         "channels", G_TYPE_INT, 2, nullptr));
    g_object_set(format, "caps", rate48k.get(), nullptr);
    g_object_set(fix, "single-segment", TRUE, nullptr);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, queue, "sink");
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, fix, "src");

    gint64 bitrate = 0;
    g_object_get(enc, "bitrate", &bitrate, nullptr);
    int index = 8;
    for (int i = 1; i < 15; ++i)
        if (kLayer2Rates[i] * 1000 == bitrate)
            index = i;
    auto params = std::make_unique<MappedParameterSet>();
    ElementRef e = ElementRef::addRef(enc);
    params->define(kAudioRateIndex, i4(index), [e](std::int32_t v) {
        if (v < 1 || v > 14)
            return E_INVALIDARG;
        g_object_set(e.get(), "bitrate", static_cast<gint64>(kLayer2Rates[v]) * 1000, nullptr);
        return S_OK;
    });
    f->addInterface(std::move(params));
    return f;
}

namespace {

// The program stream multiplexer: mode 1 writes an MPEG-2 program stream,
// mode 7 a DVD program stream. The muxer element is made when the mode is
// committed (before any input is joined) and otherwise when first needed.
class MuxState {
public:
    explicit MuxState(const FilterPtr& f) : filter_(f) {}

    GstElement* muxer() {
        if (!muxer_)
            make();
        return muxer_;
    }
    HRESULT setMode(int mode) {
        if (mode != 1 && mode != 7)
            return E_INVALIDARG;
        if (muxer_ && mode == mode_)
            return S_OK;
        if (muxer_ && requested_ > 0)
            return VFW_E_WRONG_STATE; // inputs already joined to the old muxer
        mode_ = mode;
        if (muxer_) {
            gst_element_unlink(muxer_, sink_);
            gst_element_set_state(muxer_, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(filter_.lock()->bin()), muxer_);
            muxer_ = nullptr;
        }
        make();
        if (muxer_)
            return S_OK;
        // The DVD muxer is missing: keep writing program streams.
        mode_ = 1;
        make();
        return E_FAIL;
    }
    int mode() const { return mode_; }
    // The pad behind the output pin: a ghost of the muxer's output, made
    // without a muxer yet, so it points at an inner pass-through.
    GstElement* output() const { return sink_; }
    void setOutput(GstElement* e) { sink_ = e; }
    void requested(int delta) { requested_ += delta; }

private:
    void make() {
        FilterPtr f = filter_.lock();
        if (!f)
            return;
        muxer_ = f->addElement(makeElement(mode_ == 7 ? "avmux_dvd" : "mpegpsmux"));
        // DVD streams start with the usual half second of decoder delay.
        if (muxer_ && mode_ == 7)
            g_object_set(muxer_, "preload", 500000, nullptr);
        if (muxer_ && sink_)
            gst_element_link(muxer_, sink_);
    }
    std::weak_ptr<Filter> filter_;
    GstElement* muxer_ = nullptr;
    GstElement* sink_ = nullptr;
    int mode_ = 1;
    int requested_ = 0;
};

} // namespace

FilterPtr makeMpegMultiplexer(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    auto state = std::make_shared<MuxState>(f);
    // The output passes an identity so that the pin exists before the muxer.
    GstElement* out = f->addElement(makeElement("identity"));
    if (!out)
        return nullptr;
    state->setOutput(out);
    for (int i = 0; i < d.inputs.size(); ++i) {
        const bool video = i == 0;
        f->addPin(
            d.inputs[i], PinDirection::Input,
            [state, video]() {
                GstElement* mux = state->muxer();
                if (!mux)
                    return PadRef();
                const char* tmpl =
                    state->mode() == 7 ? (video ? "video_%u" : "audio_%u") : "sink_%u";
                PadRef pad = PadRef::adopt(gst_element_request_pad_simple(mux, tmpl));
                if (pad)
                    state->requested(1);
                return pad;
            },
            [state](GstPad* pad) {
                if (GstElement* mux = state->muxer()) {
                    gst_element_release_request_pad(mux, pad);
                    state->requested(-1);
                }
            });
    }
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, out, "src");
    auto params = std::make_unique<MappedParameterSet>();
    params->define(kMuxMode, i4(1), [state](std::int32_t v) { return state->setMode(v); });
    f->addInterface(std::move(params));
    // Without a committed mode the muxer is made at the first run.
    f->addBeforeRun([state] { state->muxer(); });
    return f;
}

FilterPtr makeImageScaler(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* scale = f->addElement(makeElement("videoscale"));
    GstElement* caps = f->addElement(makeElement("capsfilter"));
    if (!linkChain({scale, caps}))
        return nullptr;
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, scale, "sink");
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, caps, "src");
    struct Size {
        int active = 0, width = 0, height = 0;
    };
    auto size = std::make_shared<Size>();
    ElementRef c = ElementRef::addRef(caps);
    auto apply = [c, size]() {
        CapsRef filter = size->active && size->width > 0 && size->height > 0
                             ? CapsRef::adopt(gst_caps_new_simple(
                                   "video/x-raw", "width", G_TYPE_INT, size->width, "height",
                                   G_TYPE_INT, size->height, nullptr))
                             : CapsRef::adopt(gst_caps_new_any());
        g_object_set(c.get(), "caps", filter.get(), nullptr);
        return S_OK;
    };
    auto params = std::make_unique<MappedParameterSet>();
    params->define(kScaleActive, {VarType::UInt, 0}, [size, apply](std::int32_t v) {
        size->active = v;
        return apply();
    });
    params->define(kScaleWidth, i4(0), [size, apply](std::int32_t v) {
        size->width = v & ~1;
        return apply();
    });
    params->define(kScaleHeight, i4(0), [size, apply](std::int32_t v) {
        size->height = v & ~1;
        return apply();
    });
    f->addInterface(std::move(params));
    return f;
}

namespace {

FilterPtr fileWriter(const FilterDescriptor& d, bool withParameters) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* sink = f->addElement(makeElement("filesink"));
    if (!sink)
        return nullptr;
    // Written as it comes: a recording cut off by a crash keeps all but
    // what its multiplexer still held.
    g_object_set(sink, "async", FALSE, "buffer-mode", 2, nullptr);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, sink, "sink");
    f->addInterface(std::make_unique<FileSink>(sink));
    if (withParameters) {
        // Write mode: 1 writes data as it comes, 0 paces it by the clock.
        auto params = std::make_unique<MappedParameterSet>();
        ElementRef e = ElementRef::addRef(sink);
        params->define(kSinkWriteMode, i4(1), [e](std::int32_t v) {
            g_object_set(e.get(), "sync", v ? FALSE : TRUE, nullptr);
            return S_OK;
        });
        f->addInterface(std::move(params));
    }
    return f;
}

} // namespace

std::unique_ptr<FileSinkFilter> makeFileSinkInterface(GstElement* sink) {
    return std::make_unique<FileSink>(sink);
}

FilterPtr makeMpegSink(const FilterDescriptor& d) {
    return fileWriter(d, true);
}
FilterPtr makeFileWriter(const FilterDescriptor& d) {
    return fileWriter(d, false);
}

} // namespace platform::media
