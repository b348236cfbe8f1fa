#include "platform/capture/pipewirescreensource.h"

#include "platform/capture/gobjecthandles.h"
#include "platform/capture/screencastsession.h"
#include "platform/capture/sharedscreen.h"
#include "platform/capture/streamarea.h"

#include <QDebug>

#include <algorithm>
#include <mutex>

namespace platform::capture {

namespace {

// The stream repeats its last picture while the screen stands still, once
// a frame's time: the rate keeper then never waits for the next picture, and
// a stop (which waits only a moment for a picture from after it) always
// finds one.
int keepAliveMs(int framesPerSecond) {
    return std::max(1, 1000 / std::max(1, framesPerSecond));
}

// The key the session is kept under on the pipewiresrc element.
constexpr char kSessionKey[] = "pellora-screen-cast-session";

GstElement* addTo(GstBin* bin, const char* factory) {
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (e)
        gst_bin_add(bin, e);
    return e;
}

// Points `src` at `session`'s stream and makes the element hold the session.
void readFrom(GstElement* src, const std::shared_ptr<ScreenCastSession>& session) {
    g_object_set(src, "fd", session->pipeWireFd(), "path",
                 QByteArray::number(session->node()).constData(), nullptr);
    g_object_set_data_full(
        G_OBJECT(src), kSessionKey, new std::shared_ptr<ScreenCastSession>(session),
        [](gpointer p) { delete static_cast<std::shared_ptr<ScreenCastSession>*>(p); });
}

} // namespace

// What the crop is made from; the caps probe runs on the streaming thread.
struct PipeWireScreenSource::State {
    std::mutex mutex;
    QRect area;                 // desktop coordinates; empty: the whole monitor
    QRect place;                // the monitor on the desktop; empty: not known
    QSize picture;              // the stream's picture size, once known
    GstElement* crop = nullptr; // owned by the bin

    // Cuts the area out of the pictures. Mutex held.
    void cropNow() {
        if (picture.isEmpty())
            return;
        StreamArea cut = streamArea(area, place, picture);
        if (cut.isEmpty()) {
            if (!area.isEmpty())
                qWarning() << "The area" << area << "is not on the shared monitor" << place
                           << "- the whole monitor is recorded";
            cut = streamArea(QRect(), place, picture);
        }
        const QRect p = cut.picture;
        g_object_set(crop, "left", p.left(), "top", p.top(), "right",
                     picture.width() - p.left() - p.width(), "bottom",
                     picture.height() - p.top() - p.height(), nullptr);
    }

    static GstPadProbeReturn onCaps(GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
            return GST_PAD_PROBE_OK;
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        int w = 0, h = 0;
        if (caps && gst_caps_get_size(caps) > 0) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(s, "width", &w);
            gst_structure_get_int(s, "height", &h);
        }
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        std::lock_guard lock(state.mutex);
        state.picture = QSize(w, h);
        state.cropNow();
        return GST_PAD_PROBE_OK;
    }
};

std::unique_ptr<PipeWireScreenSource>
PipeWireScreenSource::make(GstBin* bin, std::shared_ptr<SharedScreen> screen, bool pointer, Use use,
                           ScreenCastFailure* failure) {
    if (failure)
        *failure = ScreenCastFailure::None;
    GstElement* src = addTo(bin, "pipewiresrc");
    GstElement* crop = addTo(bin, "videocrop");
    GstElement* scale = addTo(bin, "videoscale");
    GstElement* rate = addTo(bin, "videorate");
    GstElement* caps = addTo(bin, "capsfilter");
    if (!src || !crop || !scale || !rate || !caps ||
        !gst_element_link_many(src, crop, scale, rate, caps, nullptr))
        return nullptr;
    const std::shared_ptr<ScreenCastSession> session = screen->session(pointer);
    if (!session) {
        if (failure)
            *failure = screen->failure();
        return nullptr;
    }

    std::unique_ptr<PipeWireScreenSource> source(new PipeWireScreenSource);
    source->screen_ = std::move(screen);
    source->state_ = std::make_shared<State>();
    source->state_->crop = crop;
    source->state_->place = session->area();
    source->src_ = src;
    source->caps_ = caps;
    source->pointer_ = pointer;
    source->use_ = use;

    readFrom(src, session);
    // Pictures are stamped when they arrive; the pipeline's clock stays the
    // one the other sources run by.
    g_object_set(src, "do-timestamp", TRUE, nullptr);
    GST_OBJECT_FLAG_UNSET(src, GST_ELEMENT_FLAG_PROVIDE_CLOCK);
    // The area's exact size, even when the scales of the two sides differ
    // by a rounding.
    g_object_set(scale, "add-borders", FALSE, nullptr);
    GOwned<GstPad> pad(gst_element_get_static_pad(src, "src"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &State::onCaps,
                      new std::shared_ptr<State>(source->state_),
                      [](gpointer p) { delete static_cast<std::shared_ptr<State>*>(p); });
    source->apply(ScreenSourceSettings{QRect(), 0, 15, pointer});
    return source;
}

PipeWireScreenSource::~PipeWireScreenSource() = default;

GstElement* PipeWireScreenSource::output() const {
    return caps_;
}

void PipeWireScreenSource::apply(const ScreenSourceSettings& s) {
    if (use_ == Use::Recording)
        screen_->setSourcePointer(s.pointer);
    if (s.pointer != pointer_) {
        if (const std::shared_ptr<ScreenCastSession> session = screen_->session(s.pointer)) {
            readFrom(src_, session);
            pointer_ = s.pointer;
            std::lock_guard lock(state_->mutex);
            state_->place = session->area();
        }
    }
    QSize size;
    {
        std::lock_guard lock(state_->mutex);
        if (!s.area.isEmpty())
            state_->area = s.area;
        state_->cropNow();
        size = outputSize(state_->area, state_->place);
    }
    GOwned<GstCaps> caps(gst_caps_new_simple(
        "video/x-raw", "framerate", GST_TYPE_FRACTION, std::max(1, s.framesPerSecond), 1,
        "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    if (!size.isEmpty())
        gst_caps_set_simple(caps.get(), "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                            size.height(), nullptr);
    g_object_set(caps_, "caps", caps.get(), nullptr);
    g_object_set(src_, "keepalive-time", keepAliveMs(s.framesPerSecond), nullptr);
}

} // namespace platform::capture
