#pragma once
// Owning handles for the GLib, GIO and GStreamer objects the capture
// back-ends hold: a std::unique_ptr that drops its one reference (or frees
// its one copy) when it goes. Whatever is wrapped is owned outright: wrap a
// floating reference only after sinking it (sunk()).

#include <gio/gio.h>
#include <gst/gst.h>

#include <memory>

namespace platform::capture {

template <typename T> struct GDrop;
template <> struct GDrop<GError> {
    void operator()(GError* p) const { g_error_free(p); }
};
template <> struct GDrop<GVariant> {
    void operator()(GVariant* p) const { g_variant_unref(p); }
};
template <> struct GDrop<GMainContext> {
    void operator()(GMainContext* p) const { g_main_context_unref(p); }
};
template <> struct GDrop<GSource> {
    void operator()(GSource* p) const {
        g_source_destroy(p);
        g_source_unref(p);
    }
};
template <> struct GDrop<GDBusConnection> {
    void operator()(GDBusConnection* p) const { g_object_unref(p); }
};
template <> struct GDrop<GUnixFDList> {
    void operator()(GUnixFDList* p) const { g_object_unref(p); }
};
template <> struct GDrop<char> {
    void operator()(char* p) const { g_free(p); }
};
template <> struct GDrop<GstElement> {
    void operator()(GstElement* p) const { gst_object_unref(p); }
};
template <> struct GDrop<GstPad> {
    void operator()(GstPad* p) const { gst_object_unref(p); }
};
template <> struct GDrop<GstBus> {
    void operator()(GstBus* p) const { gst_object_unref(p); }
};
template <> struct GDrop<GstMessage> {
    void operator()(GstMessage* p) const { gst_message_unref(p); }
};
template <> struct GDrop<GstSample> {
    void operator()(GstSample* p) const { gst_sample_unref(p); }
};
template <> struct GDrop<GstCaps> {
    void operator()(GstCaps* p) const { gst_caps_unref(p); }
};

template <typename T> using GOwned = std::unique_ptr<T, GDrop<T>>;

// Takes over a GStreamer object that may still be floating (a fresh element
// or pipeline): its floating reference is sunk and the handle owns it.
template <typename T> GOwned<T> sunk(T* object) {
    if (object)
        gst_object_ref_sink(object);
    return GOwned<T>(object);
}

} // namespace platform::capture
