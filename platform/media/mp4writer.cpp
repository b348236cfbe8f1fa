// "MP4 Writer": H.264 and AAC into an MP4 file written in one-second
// fragments, so that a crash leaves a playable file.
#include "platform/media/filtermakers.h"
#include "platform/media/interfaces.h"
#include "platform/media/mp4index.h"

namespace platform::media {

namespace {

// A pin whose chain is joined to a request pad of the muxer when first used.
void addMuxedInput(const FilterPtr& f, const QString& name, GstElement* first, GstElement* last,
                   GstElement* mux, const char* tmpl) {
    ElementRef head = ElementRef::addRef(first), tail = ElementRef::addRef(last),
               m = ElementRef::addRef(mux);
    std::string t = tmpl;
    f->addPin(name, PinDirection::Input, [head, tail, m, t]() {
        PadRef muxPad = PadRef::adopt(gst_element_request_pad_simple(m.get(), t.c_str()));
        PadRef out = PadRef::adopt(gst_element_get_static_pad(tail.get(), "src"));
        if (!muxPad || gst_pad_link(out.get(), muxPad.get()) != GST_PAD_LINK_OK)
            return PadRef();
        return PadRef::adopt(gst_element_get_static_pad(head.get(), "sink"));
    });
}

class WriterSettings : public Mp4WriterSettings {
public:
    WriterSettings(GstElement* x264, GstElement* aac) : x264_(x264), aac_(aac) {}
    HRESULT SetVideoBitrate(int kbit) override {
        if (kbit <= 0 || kbit > 2048000)
            return E_INVALIDARG;
        g_object_set(x264_, "bitrate", static_cast<guint>(kbit), nullptr);
        return S_OK;
    }
    HRESULT SetAudioBitrate(int kbit) override {
        if (kbit <= 0 || kbit > 320)
            return E_INVALIDARG;
        g_object_set(aac_, "bitrate", kbit * 1000, nullptr);
        return S_OK;
    }

private:
    GstElement* x264_; // owned by the filter's bin
    GstElement* aac_;
};

} // namespace

namespace {

// At the end of the stream everything the muxer writes is in the file:
// its random-access index is set right before the file is closed.
GstPadProbeReturn repairIndexAtEnd(GstPad*, GstPadProbeInfo* info, gpointer sink) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        gchar* location = nullptr;
        g_object_get(G_OBJECT(sink), "location", &location, nullptr);
        if (location)
            repairRandomAccessIndex(QString::fromUtf8(location));
        g_free(location);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

Mp4FileEnd addMp4FileEnd(const FilterPtr& f) {
    GstElement* mux = f->addElement(makeElement("mp4mux"));
    GstElement* sink = f->addElement(makeElement("filesink"));
    if (!linkChain({mux, sink}))
        return {};
    // Fragments: each second's samples are written with their own small
    // index, relative to their fragment, so no table grows with the length
    // of the recording; past 4 GiB the muxer gives the closing random-access
    // index 64-bit offsets.
    g_object_set(mux, "fragment-duration", 1000u, nullptr);
    g_object_set(sink, "async", FALSE, "buffer-mode", 2,
                 nullptr); // unbuffered: fragments land whole
    PadRef input = PadRef::adopt(gst_element_get_static_pad(sink, "sink"));
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, repairIndexAtEnd, sink,
                      nullptr);
    return {mux, sink};
}

FilterPtr makeMp4Writer(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* vqueue = f->addElement(makeElement("queue"));
    GstElement* vconvert = f->addElement(makeElement("videoconvert"));
    GstElement* x264 = f->addElement(makeElement("x264enc"));
    GstElement* parse = f->addElement(makeElement("h264parse"));
    GstElement* aqueue = f->addElement(makeElement("queue"));
    GstElement* aconvert = f->addElement(makeElement("audioconvert"));
    GstElement* resample = f->addElement(makeElement("audioresample"));
    GstElement* aac = f->addElement(makeElement("voaacenc"));
    const Mp4FileEnd end = addMp4FileEnd(f);
    if (!linkChain({vqueue, vconvert, x264, parse}) ||
        !linkChain({aqueue, aconvert, resample, aac}) || !end.mux)
        return nullptr;
    // Real-time encoding without frame reordering; a key frame about every
    // second, so that each one-second fragment can end at the next.
    gst_util_set_object_arg(G_OBJECT(x264), "speed-preset", "veryfast");
    gst_util_set_object_arg(G_OBJECT(x264), "tune", "zerolatency");
    g_object_set(x264, "key-int-max", 30u, nullptr);
    addMuxedInput(f, d.inputs.value(0), vqueue, parse, end.mux, "video_%u");
    addMuxedInput(f, d.inputs.value(1), aqueue, aac, end.mux, "audio_%u");
    f->addInterface(makeFileSinkInterface(end.sink));
    f->addInterface(std::make_unique<WriterSettings>(x264, aac));
    return f;
}

} // namespace platform::media
