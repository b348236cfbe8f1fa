// "SampleGrabber": passes the stream through and shows each buffer to a
// callback on the streaming thread; can keep the last buffer and can end the
// stream after its first buffer.
#include "platform/media/filtermakers.h"
#include "platform/media/interfaces.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::media {

namespace {

class Grabber : public SampleGrabber {
public:
    ~Grabber() override { SetBufferSamples(false); }

    HRESULT SetCallback(SampleGrabberCB* cb, int which) override {
        if (cb && which != 0 && which != 1)
            return E_INVALIDARG;
        which_.store(which);
        cb_.store(cb);
        // A call that loaded the previous callback may still run: wait for it,
        // so that the caller may destroy that callback when this returns.
        while (inCallback_.load() != 0)
            std::this_thread::yield();
        return S_OK;
    }
    HRESULT SetBufferSamples(bool buffer) override {
        std::lock_guard lock(lastMutex_);
        buffer_ = buffer;
        if (!buffer && last_) {
            gst_buffer_unref(last_);
            last_ = nullptr;
        }
        return S_OK;
    }
    HRESULT SetOneShot(bool oneShot) override {
        oneShot_.store(oneShot);
        passed_.store(0);
        return S_OK;
    }
    HRESULT GetCurrentBuffer(QByteArray& data) const override {
        std::lock_guard lock(lastMutex_);
        if (!buffer_ || !last_)
            return VFW_E_WRONG_STATE;
        data.resize(qsizetype(gst_buffer_get_size(last_)));
        gst_buffer_extract(last_, 0, data.data(), size_t(data.size()));
        return S_OK;
    }

    static GstPadProbeReturn onBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
        return static_cast<Grabber*>(self)->handle(pad, GST_PAD_PROBE_INFO_BUFFER(info));
    }

private:
    GstPadProbeReturn handle(GstPad* pad, GstBuffer* buf) {
        if (oneShot_.load()) {
            const int n = passed_.fetch_add(1);
            if (n == 1)
                gst_pad_push_event(pad, gst_event_new_eos());
            if (n >= 1)
                return GST_PAD_PROBE_DROP;
        }
        keep(buf);
        inCallback_.fetch_add(1);
        SampleGrabberCB* cb = cb_.load();
        if (cb) {
            MediaSample s;
            const GstClockTime pts = GST_BUFFER_PTS(buf);
            s.hasTime = GST_CLOCK_TIME_IS_VALID(pts);
            if (s.hasTime) {
                s.start = static_cast<std::int64_t>(pts / 100);
                const GstClockTime dur = GST_BUFFER_DURATION(buf);
                s.end = s.start +
                        (GST_CLOCK_TIME_IS_VALID(dur) ? static_cast<std::int64_t>(dur / 100) : 0);
            }
            s.syncPoint = !GST_BUFFER_FLAG_IS_SET(buf, GST_BUFFER_FLAG_DELTA_UNIT);
            s.length = static_cast<long>(gst_buffer_get_size(buf));
            const double seconds = s.start / 1e7;
            if (which_.load() == 0) {
                cb->SampleCB(seconds, &s);
            } else {
                GstMapInfo map;
                if (gst_buffer_map(buf, &map, GST_MAP_READ)) {
                    cb->BufferCB(seconds, map.data, static_cast<long>(map.size));
                    gst_buffer_unmap(buf, &map);
                }
            }
        }
        inCallback_.fetch_sub(1);
        return GST_PAD_PROBE_OK;
    }

    // Keeps a reference to the buffer (no copy) when buffering is on.
    void keep(GstBuffer* buf) {
        std::unique_lock lock(lastMutex_, std::try_to_lock);
        if (!lock.owns_lock() || !buffer_)
            return;
        gst_buffer_ref(buf);
        if (last_)
            gst_buffer_unref(last_);
        last_ = buf;
    }

    std::atomic<SampleGrabberCB*> cb_{nullptr};
    std::atomic<int> which_{0};
    std::atomic<int> inCallback_{0};
    std::atomic<bool> oneShot_{false};
    std::atomic<int> passed_{0};
    mutable std::mutex lastMutex_;
    bool buffer_ = false;       // guarded by lastMutex_
    GstBuffer* last_ = nullptr; // guarded by lastMutex_; one reference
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
