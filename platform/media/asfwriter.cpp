// The Windows Media writer: an ASF file whose streams, codecs and rates come
// from a Windows Media profile. Each stream is encoded with the nearest
// Windows Media codec GStreamer has; the trace says which one.

#include "platform/media/filtermakers.h"
#include "platform/wmformat/configasfwriter.h"

#include <QtGlobal>

#include <cmath>
#include <string>

namespace platform::media {
namespace {

using wmformat::WmProfile;

// The encoder element for a video compression code.
const char* videoEncoderFor(const QString& fourcc) {
    if (fourcc == QLatin1String("WMV1"))
        return "avenc_wmv1";
    if (fourcc == QLatin1String("MP4S"))
        return "avenc_msmpeg4";
    return "avenc_wmv2"; // WMV2, and the nearest to WMV3 and WVC1
}

const char* audioEncoderFor(int formatTag) {
    return formatTag == 352 ? "avenc_wmav1" : "avenc_wmav2";
}

void trace(const QString& line) {
    // The writer's choices go where the recorder's diagnostics go.
    const QString path = qEnvironmentVariable("PELLORA_TRACE_LOG");
    qInfo("%s", qPrintable(line));
    if (path.isEmpty())
        return;
    if (FILE* f = std::fopen(path.toLocal8Bit().constData(), "a")) {
        std::fprintf(f, "%s\n", line.toUtf8().constData());
        std::fclose(f);
    }
}

class AsfConfig : public wmformat::ConfigAsfWriter {
public:
    AsfConfig(const FilterPtr& filter, GstElement* mux)
        : filter_(filter), mux_(ElementRef::addRef(mux)) {}

    HRESULT ConfigureFilterUsingProfile(const std::shared_ptr<const WmProfile>& profile) override {
        if (!profile)
            return E_POINTER;
        if (videoIn_ || audioIn_)
            return VFW_E_WRONG_STATE; // already set up
        FilterPtr f = filter_.lock();
        if (!f)
            return E_UNEXPECTED;
        if (profile->video && !makeVideoBranch(*f, *profile->video))
            return wmformat::NS_E_INVALID_PROFILE;
        if (profile->audio && !makeAudioBranch(*f, *profile->audio))
            return wmformat::NS_E_INVALID_PROFILE;
        profile_ = profile;
        return S_OK;
    }
    HRESULT GetCurrentProfile(std::shared_ptr<const WmProfile>& profile) const override {
        profile = profile_;
        return profile_ ? S_OK : E_FAIL;
    }

    // The pads behind the two input pins, joined to the muxer when first used.
    PadRef videoPad() { return join(videoIn_, videoOut_, "video_%u"); }
    PadRef audioPad() { return join(audioIn_, audioOut_, "audio_%u"); }

private:
    bool makeVideoBranch(Filter& f, const wmformat::WmVideoStream& v) {
        const char* encoderName = videoEncoderFor(v.fourcc);
        GstElement* convert = f.addElement(makeElement("videoconvert"));
        GstElement* scale = f.addElement(makeElement("videoscale"));
        GstElement* rate = f.addElement(makeElement("videorate"));
        GstElement* caps = f.addElement(makeElement("capsfilter"));
        GstElement* encoder = f.addElement(makeElement(encoderName));
        // The libav wrapper moves times by 1000 hours; this puts them back.
        GstElement* fix = f.addElement(makeElement("identity"));
        if (!linkChain({convert, scale, rate, caps, encoder, fix}))
            return false;
        const int fps = std::max(1, int(std::lround(v.framesPerSecond())));
        CapsRef wanted = CapsRef::adopt(gst_caps_new_simple(
            "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, v.width & ~1,
            "height", G_TYPE_INT, v.height & ~1, "framerate", GST_TYPE_FRACTION, fps, 1,
            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
        g_object_set(caps, "caps", wanted.get(), nullptr);
        g_object_set(scale, "add-borders", TRUE, nullptr);
        g_object_set(encoder, "bitrate", static_cast<gint>(v.bitrate), "gop-size", fps * 4,
                     nullptr);
        g_object_set(fix, "single-segment", TRUE, nullptr);
        trace(QStringLiteral("ASF writer: video %1 %2x%3 at %4 frames/s, %5 bit/s, written with %6")
                  .arg(v.fourcc)
                  .arg(v.width)
                  .arg(v.height)
                  .arg(fps)
                  .arg(v.bitrate)
                  .arg(QLatin1String(encoderName)));
        videoIn_ = ElementRef::addRef(convert);
        videoOut_ = ElementRef::addRef(fix);
        return true;
    }

    bool makeAudioBranch(Filter& f, const wmformat::WmAudioStream& a) {
        const char* encoderName = audioEncoderFor(a.formatTag);
        GstElement* convert = f.addElement(makeElement("audioconvert"));
        GstElement* resample = f.addElement(makeElement("audioresample"));
        GstElement* caps = f.addElement(makeElement("capsfilter"));
        GstElement* encoder = f.addElement(makeElement(encoderName));
        GstElement* fix = f.addElement(makeElement("identity"));
        if (!linkChain({convert, resample, caps, encoder, fix}))
            return false;
        CapsRef wanted =
            CapsRef::adopt(gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, a.samplesPerSec,
                                               "channels", G_TYPE_INT, a.channels, nullptr));
        g_object_set(caps, "caps", wanted.get(), nullptr);
        // The profile's rates are the codec's exact ones; the encoder takes whole kbit/s.
        g_object_set(encoder, "bitrate", static_cast<gint>(a.bitrate / 1000 * 1000), nullptr);
        g_object_set(fix, "single-segment", TRUE, nullptr);
        trace(QStringLiteral(
                  "ASF writer: audio format %1, %2 Hz, %3 channels, %4 bit/s, written with %5")
                  .arg(a.formatTag)
                  .arg(a.samplesPerSec)
                  .arg(a.channels)
                  .arg(a.bitrate)
                  .arg(QLatin1String(encoderName)));
        audioIn_ = ElementRef::addRef(convert);
        audioOut_ = ElementRef::addRef(fix);
        return true;
    }

    PadRef join(const ElementRef& in, const ElementRef& out, const char* muxTemplate) {
        if (!in)
            return {}; // the profile has no such stream
        PadRef muxPad = PadRef::adopt(gst_element_request_pad_simple(mux_.get(), muxTemplate));
        PadRef src = PadRef::adopt(gst_element_get_static_pad(out.get(), "src"));
        if (!muxPad || gst_pad_link(src.get(), muxPad.get()) != GST_PAD_LINK_OK)
            return {};
        return PadRef::adopt(gst_element_get_static_pad(in.get(), "sink"));
    }

    std::weak_ptr<Filter> filter_;
    ElementRef mux_;
    ElementRef videoIn_, videoOut_, audioIn_, audioOut_;
    std::shared_ptr<const WmProfile> profile_;
};

} // namespace

FilterPtr makeAsfWriter(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    // libavformat's ASF muxer. GStreamer's own (asfmux) writes the length of
    // a data packet without its padding, so a packet less than half full
    // (the last one of most files) claims more padding than it is long, and
    // players drop it and read what follows it wrongly.
    GstElement* mux = f->addElement(makeElement("avmux_asf"));
    GstElement* sink = f->addElement(makeElement("filesink"));
    if (!linkChain({mux, sink}))
        return nullptr;
    g_object_set(sink, "async", FALSE, nullptr);
    auto config = std::make_unique<AsfConfig>(f, mux);
    AsfConfig* c = config.get();
    f->addPin(d.inputs.value(0), PinDirection::Input, [c]() { return c->videoPad(); });
    f->addPin(d.inputs.value(1), PinDirection::Input, [c]() { return c->audioPad(); });
    f->addInterface(std::move(config));
    f->addInterface(makeFileSinkInterface(sink));
    return f;
}

} // namespace platform::media
