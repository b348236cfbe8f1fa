// Tee, converters, AVI multiplexer, WAV writer.
#include "platform/media/filtermakers.h"
#include "platform/media/interfaces.h"

namespace platform::media {

namespace {

// Each tee output's queue fills at whichever limit comes first: 30 buffers, 96 MiB (100,663,296
// bytes), or two seconds set in the join closure below.
constexpr guint kTeeQueueFrames = 30;
constexpr guint kTeeQueueBytes = 96u * 1024 * 1024;

// Each output of the tee is a request pad of the tee and its own queue,
// made when the output is first joined.
PinPtr addTeeOutput(const FilterPtr& f, const QString& name, GstElement* tee) {
    // The filter is held weakly, so these closures never keep it alive; each call locks it first
    // and gives up when it is gone.
    std::weak_ptr<Filter> weak = f;
    ElementRef t = ElementRef::addRef(tee);
    // The queue and the tee pad live in shared cells so the release closure can undo exactly what
    // the join closure made for this output.
    auto queue = std::make_shared<GstElement*>(nullptr);
    auto teePad = std::make_shared<PadRef>();
    return f->addPin(
        name, PinDirection::Output,
        [weak, t, queue, teePad]() {
            FilterPtr owner = weak.lock();
            if (!owner)
                return PadRef();
            *teePad = PadRef::adopt(gst_element_request_pad_simple(t.get(), "src_%u"));
            GstElement* q = owner->addElement(makeElement("queue"));
            // A failed pad request or a queue that could not be made gives an empty pad, so the
            // output cannot be joined.
            if (!*teePad || !q)
                return PadRef();
            // Bounded in frames, bytes and time, whichever comes first: a slow
            // branch holds at most about a second of large pictures.
            g_object_set(q, "max-size-buffers", kTeeQueueFrames, "max-size-bytes", kTeeQueueBytes,
                         "max-size-time", static_cast<guint64>(2 * GST_SECOND), nullptr);
            PadRef qsink = PadRef::adopt(gst_element_get_static_pad(q, "sink"));
            gst_pad_link(teePad->get(), qsink.get());
            *queue = q;
            // The queue's source pad is what downstream sees as this output pin.
            return PadRef::adopt(gst_element_get_static_pad(q, "src"));
        },
        [weak, t, queue, teePad](GstPad*) {
            FilterPtr owner = weak.lock();
            // The tee pad is given back even when the filter is gone, but the queue is stopped and
            // removed from the bin only while the filter still exists; it is set to NULL first so
            // it stops streaming before it leaves the bin.
            if (*teePad) {
                gst_element_release_request_pad(t.get(), teePad->get());
                teePad->reset();
            }
            if (*queue && owner) {
                gst_element_set_state(*queue, GST_STATE_NULL);
                gst_bin_remove(GST_BIN(owner->bin()), *queue);
            }
            *queue = nullptr;
        });
}

// Of the stored settings, only the interleave time reaches the pipeline, as the queues' time
// limit; the mode and the master stream are only kept and returned.
class AviMuxSettings : public ConfigInterleaving, public ConfigAviMux {
public:
    explicit AviMuxSettings(std::vector<GstElement*> queues) : queues_(std::move(queues)) {}
    HRESULT put_Mode(int mode) override {
        if (mode < INTERLEAVE_NONE || mode > 3)
            return E_INVALIDARG;
        mode_ = mode;
        return S_OK;
    }
    HRESULT get_Mode(int& mode) const override {
        mode = mode_;
        return S_OK;
    }
    // The interleave time bounds how far one stream may run ahead of the
    // other in the multiplexer's input queues.
    HRESULT put_Interleaving(std::int64_t interleave, std::int64_t preroll) override {
        if (interleave < 0 || preroll < 0)
            return E_INVALIDARG;
        interleave_ = interleave;
        preroll_ = preroll;
        // The interleave is in 100 ns units with a floor of 10,000,000 (one second); 5,000,000
        // becomes 10,000,000, times 100 gives 1,000,000,000 ns, while 30,000,000 gives 3 s.
        const guint64 ns = static_cast<guint64>(std::max<std::int64_t>(interleave, 10000000)) * 100;
        for (GstElement* q : queues_)
            g_object_set(q, "max-size-time", ns, nullptr);
        return S_OK;
    }
    HRESULT get_Interleaving(std::int64_t& interleave, std::int64_t& preroll) const override {
        interleave = interleave_;
        preroll = preroll_;
        return S_OK;
    }
    HRESULT SetMasterStream(long stream) override {
        // Only -1, 0 and 1 are accepted.
        if (stream < -1 || stream > 1)
            return E_INVALIDARG;
        master_ = stream;
        return S_OK;
    }
    HRESULT GetMasterStream(long& stream) const override {
        stream = master_;
        return S_OK;
    }

private:
    std::vector<GstElement*> queues_;
    int mode_ = INTERLEAVE_CAPTURE;
    // The default interleave equals the floor applied in put_Interleaving.
    std::int64_t interleave_ = 10000000, preroll_ = 0;
    long master_ = -1;
};

// The WAV chain starts ending in a fakesink so it links without a file name; SetFileName swaps in
// a filesink writing to the named file.
class WavFile : public FileSinkFilter {
public:
    WavFile(const FilterPtr& f, GstElement* wavenc, GstElement* fakesink)
        : filter_(f), wavenc_(wavenc), sink_(fakesink) {}
    HRESULT SetFileName(const QString& name) override {
        FilterPtr f = filter_.lock();
        if (!f || name.isEmpty())
            return E_INVALIDARG;
        // The old sink is unlinked, stopped and removed before its replacement is added and linked
        // to the encoder.
        gst_element_unlink(wavenc_, sink_);
        gst_element_set_state(sink_, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(f->bin()), sink_);
        sink_ = f->addElement(makeElement("filesink"));
        g_object_set(sink_, "location", name.toUtf8().constData(), "async", FALSE, nullptr);
        // The name is recorded before linking, so GetCurFile returns it even when the link fails
        // and E_FAIL is returned.
        file_ = name;
        return gst_element_link(wavenc_, sink_) ? S_OK : E_FAIL;
    }
    HRESULT GetCurFile(QString& name) const override {
        name = file_;
        return file_.isEmpty() ? E_FAIL : S_OK;
    }

private:
    std::weak_ptr<Filter> filter_;
    GstElement* wavenc_;
    GstElement* sink_;
    QString file_;
};

} // namespace

FilterPtr makeInfTee(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* tee = f->addElement(makeElement("tee"));
    if (!tee)
        return nullptr;
    // Without allow-not-linked, an output with no branch joined yet would make the tee report
    // not-linked and stop the data flow.
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, tee, "sink");
    // Each named output becomes a tee request pad plus its own queue, made only when that output
    // is joined.
    for (const auto& out : d.outputs)
        addTeeOutput(f, out, tee);
    return f;
}

FilterPtr makeColorSpaceConverter(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* convert = f->addElement(makeElement("videoconvert"));
    if (!convert)
        return nullptr;
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, convert, "sink");
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, convert, "src");
    return f;
}

FilterPtr makeAudioConverter(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* convert = f->addElement(makeElement("audioconvert"));
    GstElement* resample = f->addElement(makeElement("audioresample"));
    // Data enters at the converter and leaves from the resampler.
    if (!linkChain({convert, resample}))
        return nullptr;
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, convert, "sink");
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, resample, "src");
    return f;
}

FilterPtr makeAviMux(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* mux = f->addElement(makeElement("avimux"));
    // Video: a queue. Audio: converted to a format AVI stores, made
    // continuous from time 0 (AVI keeps no times of its own).
    GstElement* vqueue = f->addElement(makeElement("queue"));
    GstElement* aconvert = f->addElement(makeElement("audioconvert"));
    GstElement* arate = f->addElement(makeElement("audiorate"));
    GstElement* aqueue = f->addElement(makeElement("queue"));
    if (!mux || !vqueue || !linkChain({aconvert, arate, aqueue}))
        return nullptr;
    ElementRef m = ElementRef::addRef(mux);
    // linkToMux builds a closure that requests a new mux pad from the given template and links the
    // branch's last element to it; it runs each time that input pin is joined.
    auto linkToMux = [m](GstElement* from, const char* tmpl) {
        ElementRef src = ElementRef::addRef(from);
        std::string t = tmpl;
        return [m, src, t]() {
            PadRef muxPad = PadRef::adopt(gst_element_request_pad_simple(m.get(), t.c_str()));
            PadRef out = PadRef::adopt(gst_element_get_static_pad(src.get(), "src"));
            if (!muxPad || gst_pad_link(out.get(), muxPad.get()) != GST_PAD_LINK_OK)
                return false;
            return true;
        };
    };
    auto linkVideo = linkToMux(vqueue, "video_%u");
    auto linkAudio = linkToMux(aqueue, "audio_%u");
    ElementRef vq = ElementRef::addRef(vqueue), ac = ElementRef::addRef(aconvert);
    // The video pin hands out the queue's sink pad only after the queue is linked into the
    // multiplexer; on failure it gives an empty pad.
    f->addPin(d.inputs.value(0), PinDirection::Input, [vq, linkVideo]() {
        if (!linkVideo())
            return PadRef();
        return PadRef::adopt(gst_element_get_static_pad(vq.get(), "sink"));
    });
    // The audio pin does the same for the audio chain's first element, the converter.
    f->addPin(d.inputs.value(1), PinDirection::Input, [ac, linkAudio]() {
        if (!linkAudio())
            return PadRef();
        return PadRef::adopt(gst_element_get_static_pad(ac.get(), "sink"));
    });
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, mux, "src");
    // Both input queues are given to the settings so put_Interleaving can cap them together.
    auto settings = std::make_unique<AviMuxSettings>(std::vector<GstElement*>{vqueue, aqueue});
    f->addInterface(std::move(settings));
    return f;
}

FilterPtr makeWavDest(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* convert = f->addElement(makeElement("audioconvert"));
    GstElement* wav = f->addElement(makeElement("wavenc"));
    // The fakesink is a placeholder until SetFileName swaps it; async FALSE lets the pipeline
    // change state without waiting for this sink to preroll.
    GstElement* sink = f->addElement(makeElement("fakesink"));
    if (!linkChain({convert, wav, sink}))
        return nullptr;
    g_object_set(sink, "async", FALSE, nullptr);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, convert, "sink");
    f->addInterface(std::make_unique<WavFile>(f, wav, sink));
    return f;
}

} // namespace platform::media
