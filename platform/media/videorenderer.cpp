// "Video Renderer": draws into the graph's video window; with no display, or
// when the window is neither shown nor owned, frames end in a fake sink.
#include "platform/media/filtermakers.h"
#include "platform/media/videowindow.h"

#include <gst/video/videooverlay.h>

#include <cstdlib>

namespace platform::media {

namespace {

class Renderer : public VideoRendererControl {
public:
    Renderer(const FilterPtr& f, GstElement* scale, GstElement* sink)
        : filter_(f), scale_(scale), sink_(sink) {}

    void prepare(const VideoWindowState& s) override {
        FilterPtr f = filter_.lock();
        if (!f)
            return;
        const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
        const bool draw = display && (s.owner || s.visible || s.autoShow);
        if (draw == drawing_)
            return apply(s);
        gst_element_unlink(scale_, sink_);
        gst_element_set_state(sink_, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(f->bin()), sink_);
        ElementRef next = draw ? makeElement("ximagesink") : ElementRef();
        if (!next)
            next = makeElement("fakesink");
        drawing_ =
            draw && next &&
            std::string(GST_OBJECT_NAME(gst_element_get_factory(next.get()))) == "ximagesink";
        g_object_set(next.get(), "sync", FALSE, "async", FALSE, nullptr);
        sink_ = f->addElement(std::move(next));
        gst_element_link(scale_, sink_);
        apply(s);
    }

    void apply(const VideoWindowState& s) override {
        if (!drawing_ || !GST_IS_VIDEO_OVERLAY(sink_))
            return;
        auto* overlay = GST_VIDEO_OVERLAY(sink_);
        if (s.owner != owner_) {
            owner_ = s.owner;
            gst_video_overlay_set_window_handle(overlay, s.owner);
        }
        if (s.owner && s.width > 0 && s.height > 0)
            gst_video_overlay_set_render_rectangle(
                overlay, static_cast<gint>(s.left), static_cast<gint>(s.top),
                static_cast<gint>(s.width), static_cast<gint>(s.height));
        gst_video_overlay_expose(overlay);
    }

private:
    std::weak_ptr<Filter> filter_;
    GstElement* scale_;
    GstElement* sink_;
    bool drawing_ = false;
    std::uintptr_t owner_ = 0;
};

} // namespace

FilterPtr makeVideoRenderer(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    // A leaky queue: a slow window never holds up the recording.
    GstElement* queue = f->addElement(makeElement("queue"));
    GstElement* convert = f->addElement(makeElement("videoconvert"));
    GstElement* scale = f->addElement(makeElement("videoscale"));
    GstElement* sink = f->addElement(makeElement("fakesink"));
    if (!linkChain({queue, convert, scale, sink}))
        return nullptr;
    g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, nullptr);
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, queue, "sink");
    f->addInterface(std::make_unique<Renderer>(f, scale, sink));
    return f;
}

} // namespace platform::media
