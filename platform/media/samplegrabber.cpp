// "SampleGrabber": passes the stream through and shows each buffer to a
// callback on the streaming thread.
#include "platform/media/filtermakers.h"
#include "platform/media/interfaces.h"

#include <atomic>

namespace platform::media {

namespace {

class Grabber : public SampleGrabber {
public:
    HRESULT SetCallback(SampleGrabberCB* cb, int which) override {
        if (which != 0 && cb)
            return E_INVALIDARG;
        cb_.store(cb);
        return S_OK;
    }
    HRESULT SetBufferSamples(bool buffer) override {
        buffer_ = buffer;
        return S_OK;
    }
    HRESULT SetOneShot(bool oneShot) override {
        oneShot_ = oneShot;
        return S_OK;
    }

    static GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
        auto* g = static_cast<Grabber*>(self);
        SampleGrabberCB* cb = g->cb_.load();
        if (!cb)
            return GST_PAD_PROBE_OK;
        GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
        MediaSample s;
        const GstClockTime pts = GST_BUFFER_PTS(buf);
        s.hasTime = GST_CLOCK_TIME_IS_VALID(pts);
        if (s.hasTime) {
            s.start = static_cast<std::int64_t>(pts / 100);
            const GstClockTime dur = GST_BUFFER_DURATION(buf);
            s.end =
                s.start + (GST_CLOCK_TIME_IS_VALID(dur) ? static_cast<std::int64_t>(dur / 100) : 0);
        }
        s.syncPoint = !GST_BUFFER_FLAG_IS_SET(buf, GST_BUFFER_FLAG_DELTA_UNIT);
        GstMapInfo map;
        const bool mapped = gst_buffer_map(buf, &map, GST_MAP_READ);
        s.length =
            mapped ? static_cast<long>(map.size) : static_cast<long>(gst_buffer_get_size(buf));
        s.data = mapped ? map.data : nullptr;
        cb->SampleCB(s.start / 1e7, s);
        if (mapped)
            gst_buffer_unmap(buf, &map);
        return GST_PAD_PROBE_OK;
    }

private:
    std::atomic<SampleGrabberCB*> cb_{nullptr};
    bool buffer_ = false;
    bool oneShot_ = false;
};

} // namespace

FilterPtr makeSampleGrabber(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* pass = f->addElement(makeElement("identity"));
    if (!pass)
        return nullptr;
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, pass, "sink");
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, pass, "src");
    auto grabber = std::make_unique<Grabber>();
    PadRef src = PadRef::adopt(gst_element_get_static_pad(pass, "src"));
    // The filter (and so the grabber) outlives the probe: the pad goes with the bin.
    gst_pad_add_probe(src.get(), GST_PAD_PROBE_TYPE_BUFFER, &Grabber::onBuffer, grabber.get(),
                      nullptr);
    f->addInterface(std::move(grabber));
    return f;
}

} // namespace platform::media
