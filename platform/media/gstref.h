#pragma once
// Owning handles for GStreamer and GLib objects.
//
// Every wrap says how the reference is obtained:
//   GstRef<T>::adopt(p)  takes over a reference the caller owns (a floating
//                        reference is sunk first, so a freshly made element
//                        ends up owned by the handle and nothing else);
//   GstRef<T>::addRef(p) takes a new reference and leaves the caller's alone.
// The handle drops its reference when it goes away. Not thread-safe as an
// object; the referenced GStreamer objects are.

#include <gst/gst.h>

#include <utility>

namespace platform::media {

// How to take and drop references on one kind of object.
template <typename T> struct GstRefTraits;

template <> struct GstRefTraits<GstElement> {
    static void ref(GstElement* p) { gst_object_ref(p); }
    static void unref(GstElement* p) { gst_object_unref(p); }
    static void sink(GstElement* p) { gst_object_ref_sink(p); }
    static bool floating(GstElement* p) { return g_object_is_floating(p); }
};
template <> struct GstRefTraits<GstPad> {
    static void ref(GstPad* p) { gst_object_ref(p); }
    static void unref(GstPad* p) { gst_object_unref(p); }
    static void sink(GstPad* p) { gst_object_ref_sink(p); }
    static bool floating(GstPad* p) { return g_object_is_floating(p); }
};
template <> struct GstRefTraits<GstBus> {
    static void ref(GstBus* p) { gst_object_ref(p); }
    static void unref(GstBus* p) { gst_object_unref(p); }
    static void sink(GstBus* p) { gst_object_ref_sink(p); }
    static bool floating(GstBus* p) { return g_object_is_floating(p); }
};
template <> struct GstRefTraits<GstClock> {
    static void ref(GstClock* p) { gst_object_ref(p); }
    static void unref(GstClock* p) { gst_object_unref(p); }
    static void sink(GstClock* p) { gst_object_ref_sink(p); }
    static bool floating(GstClock* p) { return g_object_is_floating(p); }
};
template <> struct GstRefTraits<GstElementFactory> {
    static void ref(GstElementFactory* p) { gst_object_ref(p); }
    static void unref(GstElementFactory* p) { gst_object_unref(p); }
    static void sink(GstElementFactory* p) { gst_object_ref_sink(p); }
    static bool floating(GstElementFactory* p) { return g_object_is_floating(p); }
};
template <> struct GstRefTraits<GstCaps> {
    static void ref(GstCaps* p) { gst_caps_ref(p); }
    static void unref(GstCaps* p) { gst_caps_unref(p); }
    static void sink(GstCaps*) {}
    static bool floating(GstCaps*) { return false; }
};
template <> struct GstRefTraits<GstMessage> {
    static void ref(GstMessage* p) { gst_message_ref(p); }
    static void unref(GstMessage* p) { gst_message_unref(p); }
    static void sink(GstMessage*) {}
    static bool floating(GstMessage*) { return false; }
};
template <> struct GstRefTraits<GstStructure> {
    // Structures are not reference counted: the handle owns the only copy.
    static void ref(GstStructure*) {}
    static void unref(GstStructure* p) { gst_structure_free(p); }
    static void sink(GstStructure*) {}
    static bool floating(GstStructure*) { return false; }
};

template <typename T> class GstRef {
public:
    GstRef() = default;
    ~GstRef() { reset(); }

    static GstRef adopt(T* p) {
        GstRef r;
        if (p && GstRefTraits<T>::floating(p))
            GstRefTraits<T>::sink(p);
        r.p_ = p;
        return r;
    }
    static GstRef addRef(T* p) {
        GstRef r;
        if (p)
            GstRefTraits<T>::ref(p);
        r.p_ = p;
        return r;
    }

    GstRef(const GstRef& o) : p_(o.p_) {
        if (p_)
            GstRefTraits<T>::ref(p_);
    }
    GstRef(GstRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    GstRef& operator=(GstRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    void reset() {
        if (p_)
            GstRefTraits<T>::unref(std::exchange(p_, nullptr));
    }
    // Hands the reference to the caller.
    [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const GstRef& o) const { return p_ == o.p_; }

private:
    T* p_ = nullptr;
};

using ElementRef = GstRef<GstElement>;
using PadRef = GstRef<GstPad>;
using BusRef = GstRef<GstBus>;
using CapsRef = GstRef<GstCaps>;
using MessageRef = GstRef<GstMessage>;

// A string GLib allocated; freed with g_free.
class GCharPtr {
public:
    GCharPtr() = default;
    explicit GCharPtr(gchar* adopted) : p_(adopted) {}
    ~GCharPtr() { g_free(p_); }
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;
    GCharPtr(GCharPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    const gchar* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    gchar* p_ = nullptr;
};

// Makes an element of a factory, owned; empty when the factory is missing.
ElementRef makeElement(const char* factory, const char* name = nullptr);

} // namespace platform::media
