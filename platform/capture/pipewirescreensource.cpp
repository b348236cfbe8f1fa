#include "platform/capture/pipewirescreensource.h"

#include "platform/capture/emptypictures.h"
#include "platform/capture/frameslots.h"
#include "platform/capture/gobjecthandles.h"
#include "platform/capture/screencastsession.h"
#include "platform/capture/sharedscreen.h"
#include "platform/capture/streamarea.h"

#include <QDebug>

#include <algorithm>
#include <mutex>

namespace platform::capture {

namespace {

// The stream repeats its last picture this often (milliseconds) while the
// screen stands still: a stop, which waits a few tenths of a second for a
// picture from after it, always finds one, and the rate keeper fills the
// file up to it.
constexpr int kKeepAliveMs = 100;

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

// What the cut is made from; the caps probe runs on the streaming thread.
struct PipeWireScreenSource::State {
    std::mutex mutex;
    QRect area;                 // desktop coordinates; empty: the whole monitor
    QRect place;                // the monitor on the desktop; empty: not known
    QSize picture;              // the stream's picture size, once known
    GstElement* crop = nullptr; // both owned by the bin
    GstElement* box = nullptr;
    FrameSlots frameTimes; // the pictures' times on the recording's frames

    // Cuts the area out of the pictures (the crop copies the lines it
    // keeps), with black added for a part beyond the monitor (the box, which
    // passes pictures through untouched when there is none). Mutex held.
    void cutNow() {
        const QRect wanted = fitted(area, place);
        const QMargins off = offMonitor(wanted, place);
        g_object_set(box, "left", -off.left(), "top", -off.top(), "right", -off.right(), "bottom",
                     -off.bottom(), nullptr);
        if (picture.isEmpty())
            return;
        StreamArea cut = streamArea(wanted, place, picture);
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

    // Each picture gets a frame time of the recording's rate before the
    // rate keeper sees it. The times are written on the buffer itself, as
    // the stream does for the picture it repeats. An empty picture goes: the
    // rate keeper repeats the one before in its place.
    static GstPadProbeReturn onPicture(GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (!holdsPicture(buffer))
            return GST_PAD_PROBE_DROP;
        if (!GST_BUFFER_PTS_IS_VALID(buffer))
            return GST_PAD_PROBE_OK;
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        std::lock_guard lock(state.mutex);
        const GstClockTime placed = static_cast<GstClockTime>(
            state.frameTimes.place(static_cast<gint64>(GST_BUFFER_PTS(buffer))));
        GST_BUFFER_PTS(buffer) = placed;
        GST_BUFFER_DTS(buffer) = placed;
        return GST_PAD_PROBE_OK;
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
        state.cutNow();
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
    GstElement* box = addTo(bin, "videobox");
    GstElement* rate = addTo(bin, "videorate");
    GstElement* caps = addTo(bin, "capsfilter");
    // The rate keeper first: the pictures are cut, scaled and copied at the
    // rate asked, however many the stream sends.
    if (!src || !crop || !scale || !box || !rate || !caps ||
        !gst_element_link_many(src, rate, crop, scale, box, caps, nullptr))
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
    source->state_->box = box;
    source->state_->place = session->area();
    source->src_ = src;
    source->caps_ = caps;
    source->pointer_ = pointer;
    source->use_ = use;

    readFrom(src, session);
    // Pictures are stamped when they arrive; the pipeline's clock stays the
    // one the other sources run by.
    g_object_set(src, "do-timestamp", TRUE, "keepalive-time", kKeepAliveMs, nullptr);
    GST_OBJECT_FLAG_UNSET(src, GST_ELEMENT_FLAG_PROVIDE_CLOCK);
    // The shown part's exact size, even when the scales of the two sides
    // differ by a rounding.
    g_object_set(scale, "add-borders", FALSE, nullptr);
    GOwned<GstPad> pad(gst_element_get_static_pad(src, "src"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &State::onCaps,
                      new std::shared_ptr<State>(source->state_),
                      [](gpointer p) { delete static_cast<std::shared_ptr<State>*>(p); });
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &State::onPicture,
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
        state_->cutNow();
        const std::int64_t frame = GST_SECOND / std::max(1, s.framesPerSecond);
        if (state_->frameTimes.frame() != frame)
            state_->frameTimes.restart(frame);
        size = outputSize(fitted(state_->area, state_->place), state_->place);
    }
    GOwned<GstCaps> caps(gst_caps_new_simple(
        "video/x-raw", "framerate", GST_TYPE_FRACTION, std::max(1, s.framesPerSecond), 1,
        "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    if (!size.isEmpty())
        gst_caps_set_simple(caps.get(), "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                            size.height(), nullptr);
    g_object_set(caps_, "caps", caps.get(), nullptr);
}

} // namespace platform::capture
