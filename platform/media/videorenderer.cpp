// "Video Renderer": draws into the graph's video window (the owner's window,
// or a window of its own made by the program's widgets layer); with no
// display and no window to draw into, frames end in a fake sink.
#include "platform/media/filtermakers.h"
#include "platform/media/mediawindows.h"
#include "platform/media/videowindow.h"

#include <gst/video/videooverlay.h>

#include <cstdlib>
#include <memory>

namespace platform::media {

namespace {

// The filter's renderer control. prepare() chooses between a drawing sink and a fake sink and
// swaps them inside the filter's bin, and apply() opens or closes the valve and points the overlay
// at a window.
class Renderer : public VideoRendererControl {
public:
    Renderer(const FilterPtr& f, GstElement* valve, GstElement* scale, GstElement* sink)
        : filter_(f), valve_(valve), scale_(scale), sink_(sink) {}

    void prepare(const VideoWindowState& s) override {
        FilterPtr f = filter_.lock();
        if (!f)
            return;
        // Drawing needs a non-empty DISPLAY and a window to draw into: either the owner's handle
        // or one the program can make.
        const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
        const bool ownWindows = bool(mediaWindows().makeVideoWindow);
        const bool draw = display && (s.owner || ownWindows);
        // The sink is swapped only when this choice changes. The old sink is unlinked, set to NULL
        // and removed from the bin before the replacement is linked after videoscale.
        if (draw != drawing_) {
            gst_element_unlink(scale_, sink_);
            gst_element_set_state(sink_, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(f->bin()), sink_);
            ElementRef next = draw ? makeElement("ximagesink") : ElementRef();
            if (!next)
                next = makeElement("fakesink");
            // fakesink is not a video overlay, so drawing_ stays false whenever ximagesink could
            // not be made.
            drawing_ = draw && GST_IS_VIDEO_OVERLAY(next.get());
            g_object_set(next.get(), "sync", FALSE, "async", FALSE, nullptr);
            sink_ = f->addElement(std::move(next));
            gst_element_link(scale_, sink_);
        }
        // The program's own window is made lazily, once, and only when no owner handle is given.
        if (drawing_ && !s.owner && !window_)
            window_ = mediaWindows().makeVideoWindow();
        apply(s);
    }

    void apply(const VideoWindowState& s) override {
        const bool shown = s.visible || s.autoShow;
        g_object_set(valve_, "drop", drawing_ && shown ? FALSE : TRUE, nullptr);
        if (!drawing_)
            return;
        auto* overlay = GST_VIDEO_OVERLAY(sink_);
        // The owner's handle comes first, then the own window's id, and otherwise 0.
        const std::uintptr_t target = s.owner ? s.owner : window_ ? window_->winId() : 0;
        // The handle is passed to the sink only when it changes.
        if (target != handle_) {
            handle_ = target;
            gst_video_overlay_set_window_handle(overlay, target);
        }
        if (s.owner && s.width > 0 && s.height > 0)
            gst_video_overlay_set_render_rectangle(
                overlay, static_cast<gint>(s.left), static_cast<gint>(s.top),
                static_cast<gint>(s.width), static_cast<gint>(s.height));
        if (!s.owner && window_) {
            window_->setCaption(s.caption);
            if (s.width > 0 && s.height > 0)
                window_->setGeometry(static_cast<int>(s.left), static_cast<int>(s.top),
                                     static_cast<int>(s.width), static_cast<int>(s.height));
            window_->setShown(shown);
        }
        gst_video_overlay_expose(overlay);
    }

private:
    // This is weak because the filter owns this object through addInterface, so a strong reference
    // would keep the filter alive.
    std::weak_ptr<Filter> filter_;
    GstElement* valve_;
    GstElement* scale_;
    GstElement* sink_;
    bool drawing_ = false;
    std::uintptr_t handle_ = 0;
    std::unique_ptr<NativeVideoWindow> window_;
};

} // namespace

FilterPtr makeVideoRenderer(const FilterDescriptor& d) {
    FilterPtr f = Filter::create(d.friendlyName);
    // A leaky queue: a slow window never holds up the recording.
    GstElement* queue = f->addElement(makeElement("queue"));
    // Closed while the window is hidden: no conversion work for nobody.
    GstElement* valve = f->addElement(makeElement("valve"));
    GstElement* convert = f->addElement(makeElement("videoconvert"));
    GstElement* scale = f->addElement(makeElement("videoscale"));
    // The chain starts with a fake sink, which matches drawing_ being false, and prepare()
    // replaces it.
    GstElement* sink = f->addElement(makeElement("fakesink"));
    if (!linkChain({queue, valve, convert, scale, sink}))
        return nullptr;
    // A leaky value of 2 drops the oldest queued buffer once two buffers are waiting.
    g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, nullptr);
    // While dropping, the valve still forwards sticky events such as caps and segment, so the sink
    // is already configured when buffers flow again.
    gst_util_set_object_arg(G_OBJECT(valve), "drop-mode", "forward-sticky-events");
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    f->addStaticPin(d.inputs.value(0), PinDirection::Input, queue, "sink");
    f->addInterface(std::make_unique<Renderer>(f, valve, scale, sink));
    return f;
}

} // namespace platform::media
