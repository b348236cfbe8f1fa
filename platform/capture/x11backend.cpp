/*
 * The X11 back-end. Screen and still sources are an ximagesrc feeding a capsfilter inside the
 * caller's bin, and each apply() sets them up. Screen copies read the root window directly over
 * XCB. The copier's Private checks once, when it is made, whether the server has MIT-SHM and
 * whether the root's pixels are four bytes with the least significant first. copy() then fetches
 * the area, either into a shared segment that grows on demand or through a plain GetImage reply.
 * It flips the rows into the caller's buffer and blanks the masked rectangles. A segment that
 * cannot be made switches shared memory off for the rest of the copier's life.
 */
#include "platform/capture/x11backend.h"

#include "platform/desktop/x11desktop.h"
#include "platform/desktop/xcbhandles.h"

#include <gst/gst.h>
#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

namespace platform::capture {

// ---- Screen and still sources ---------------------------------------------

namespace {

// An element of `factory` added to `bin`, which owns it; nullptr when the
// factory is missing.
GstElement* addTo(GstBin* bin, const char* factory) {
    // gst_bin_add takes the element's floating reference, so nothing here unrefs it. When the
    // factory is missing, nothing is added.
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (e)
        gst_bin_add(bin, e);
    return e;
}

// ximagesrc → capsfilter. The caps filter asks ximagesrc for the frame rate:
// it captures a picture each time one is due.
class X11ScreenSource : public ScreenSource {
public:
    X11ScreenSource(GstElement* src, GstElement* caps) : src_(src), caps_(caps) {}

    GstElement* output() const override { return caps_; }

    void apply(const ScreenSourceSettings& s) override {
        // The zero corners clear any area set by an earlier apply(), so the whole window is read.
        if (s.window) {
            g_object_set(src_, "xid", static_cast<guint64>(s.window), "startx", 0u, "starty", 0u,
                         "endx", 0u, "endy", 0u, nullptr);
        } else if (!s.area.isEmpty()) {
            // ximagesrc's end corner is inclusive, as QRect's right() and bottom() are. For
            // example, an area of (100,50,640,480) gives endx 739 and endy 529.
            g_object_set(src_, "startx", static_cast<guint>(std::max(0, s.area.left())), "starty",
                         static_cast<guint>(std::max(0, s.area.top())), "endx",
                         static_cast<guint>(std::max(0, s.area.right())), "endy",
                         static_cast<guint>(std::max(0, s.area.bottom())), nullptr);
        }
        g_object_set(src_, "show-pointer", s.pointer ? TRUE : FALSE, nullptr);
        // The frame rate goes in as the fraction framesPerSecond/1.
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION,
                                            s.framesPerSecond, 1, nullptr);
        g_object_set(caps_, "caps", caps, nullptr);
        // The caps property holds its own reference, so the local one is dropped.
        gst_caps_unref(caps);
    }

private:
    GstElement* src_; // both owned by the bin
    GstElement* caps_;
};

} // namespace

QString X11CaptureBackend::name() const {
    return QStringLiteral("X11");
}

bool X11CaptureBackend::supports(CaptureFeature feature) const {
    switch (feature) {
    case CaptureFeature::WindowList:
    case CaptureFeature::WindowCapture:
    case CaptureFeature::ScreenCopies:
        return true;
    }
    return false;
}

QStringList X11CaptureBackend::elementFactories() const {
    return {QStringLiteral("ximagesrc"), QStringLiteral("capsfilter")};
}

std::unique_ptr<ScreenSource> X11CaptureBackend::makeScreenSource(GstBin* bin) {
    GstElement* src = addTo(bin, "ximagesrc");
    GstElement* caps = addTo(bin, "capsfilter");
    if (!src || !caps || !gst_element_link(src, caps))
        return nullptr;
    // Damage tracking off: every picture is read whole.
    g_object_set(src, "use-damage", FALSE, nullptr);
    return std::make_unique<X11ScreenSource>(src, caps);
}

GstElement* X11CaptureBackend::makeStillSource(GstBin* bin, const QRect& area,
                                               int framesPerSecond) {
    // The source object lives only until this statement ends. Its two elements stay in the bin.
    return stillOutput(makeScreenSource(bin).get(), area, framesPerSecond);
}

std::unique_ptr<ScreenCopier> X11CaptureBackend::makeCopier() {
    return std::make_unique<X11ScreenCopier>();
}

// ---- Screen copies ----------------------------------------------------------

namespace {

using xcb::Owned;

// A System V shared-memory segment attached here and on the X server.
class SharedSegment {
public:
    SharedSegment(xcb_connection_t* c, std::size_t bytes) : c_(c) {
        // IPC_PRIVATE always makes a new segment, readable and writable only by this user.
        id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id_ < 0)
            return;
        // This side only reads; the server writes the pictures into the segment.
        void* at = shmat(id_, nullptr, SHM_RDONLY);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(id_, IPC_RMID, nullptr);
            id_ = -1;
            return;
        }
        data_ = static_cast<const std::uint8_t*>(at);
        seg_ = xcb_generate_id(c_);
        // xcb_request_check waits for the server's answer, so a failed attach is known before any
        // image is asked for.
        xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_shm_attach_checked(c_, seg_, uint32_t(id_), 0));
        // Marked for removal at once: it goes when both sides detach.
        shmctl(id_, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            // data_ stays attached and is detached by the destructor. bytes_ stays 0, so ok() is
            // false.
            seg_ = 0;
            return;
        }
        bytes_ = bytes;
    }
    ~SharedSegment() {
        if (seg_)
            xcb_shm_detach(c_, seg_);
        if (data_)
            shmdt(data_);
        // Flushing sends the detach now rather than leaving it in the output buffer.
        if (c_)
            xcb_flush(c_);
    }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    bool ok() const { return bytes_ > 0; }
    std::size_t bytes() const { return bytes_; }
    xcb_shm_seg_t seg() const { return seg_; }
    const std::uint8_t* data() const { return data_; }

private:
    xcb_connection_t* c_ = nullptr;
    int id_ = -1;
    xcb_shm_seg_t seg_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::size_t bytes_ = 0;
};

} // namespace

class X11ScreenCopier::Private {
public:
    std::unique_ptr<X11Desktop> own; // the copier's own connection, if it has one
    X11Desktop& desktop;
    bool shm = false;
    bool fourBytes = false; // the root's pixels are 32 bits, least significant byte first
    std::unique_ptr<SharedSegment> segment;

    Private(std::unique_ptr<X11Desktop> ownDesktop, X11Desktop& d)
        : own(std::move(ownDesktop)), desktop(d) {
        xcb_connection_t* c = d.connection();
        if (!d.ok())
            return;
        const xcb_setup_t* setup = xcb_get_setup(c);
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
        shm = ext && ext->present;
        // The root window's depth and its pixmap format.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        // Finds the screen whose root is the desktop's, for its depth.
        for (; it.rem; xcb_screen_next(&it))
            if (it.data->root == d.root())
                break;
        if (!it.rem)
            return;
        const uint8_t depth = it.data->root_depth;
        // For example, depth 24 stored in 32 bits per pixel on a server that sends the least
        // significant byte first gives fourBytes. Depth 16 does not.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth)
                fourBytes = f.data->bits_per_pixel == 32 && (depth == 24 || depth == 32) &&
                            setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    }
};

X11ScreenCopier::X11ScreenCopier() {
    auto own = std::make_unique<X11Desktop>();
    X11Desktop& desktop = *own;
    // The reference is taken before the move; moving the unique_ptr leaves the X11Desktop where it
    // is, so `desktop` stays valid.
    d = std::make_unique<Private>(std::move(own), desktop);
}

// The borrowed desktop must outlive the copier.
X11ScreenCopier::X11ScreenCopier(X11Desktop& desktop)
    : d(std::make_unique<Private>(nullptr, desktop)) {}

X11ScreenCopier::~X11ScreenCopier() = default;

bool X11ScreenCopier::sharedMemory() const {
    return d->shm;
}

int X11ScreenCopier::copy(const QRect& area, std::uint32_t* bottomUp,
                          const QVector<QRect>& masked) {
    xcb_connection_t* c = d->desktop.connection();
    if (!d->desktop.ok())
        return kScreenCopyNoContext;
    if (!d->fourBytes)
        return kScreenCopyUnreadable;
    const int w = area.width();
    const int h = area.height();
    // The requests carry the width and height as 16-bit fields and x and y as signed 16-bit ones.
    // The limit keeps the size inside them, and w * h * 4 inside std::size_t.
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF)
        return kScreenCopyNoImage;
    // For example, 1920x1080 needs 8,294,400 bytes.
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;

    if (d->shm) {
        // A segment at least as large is reused, even for a smaller area; a larger area replaces
        // it.
        if (!d->segment || d->segment->bytes() < bytes) {
            // The old segment is detached from both sides before the new one is made.
            d->segment.reset();
            auto segment = std::make_unique<SharedSegment>(c, bytes);
            if (segment->ok())
                d->segment = std::move(segment);
            else
                d->shm = false; // the plain request below from now on
        }
    }
    if (d->shm && d->segment) {
        xcb_generic_error_t* error = nullptr;
        // The ~0u plane mask reads every plane, written at offset 0 of the segment.
        Owned<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, d->desktop.root(), int16_t(area.x()), int16_t(area.y()),
                              uint16_t(w), uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              d->segment->seg(), 0),
            &error));
        // Any error is dropped here; a null reply alone reports the failure.
        std::free(error);
        if (!reply)
            return kScreenCopyFailed;
        // reply->size is the number of bytes the server wrote. At least w * h * 4 must be there
        // before the rows are read.
        if (reply->size < bytes)
            return kScreenCopyUnreadable;
        flipRows(d->segment->data(), w, h, bottomUp);
    } else {
        xcb_generic_error_t* error = nullptr;
        Owned<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d->desktop.root(), int16_t(area.x()),
                          int16_t(area.y()), uint16_t(w), uint16_t(h), ~0u),
            &error));
        std::free(error);
        if (!reply)
            return kScreenCopyFailed;
        // The data length is in bytes, compared with the same w * h * 4.
        if (std::size_t(xcb_get_image_data_length(reply.get())) < bytes)
            return kScreenCopyUnreadable;
        flipRows(xcb_get_image_data(reply.get()), w, h, bottomUp);
    }

    // Blanking comes after the copy so that masked rectangles overwrite what was read.
    blankMasked(area, bottomUp, masked);
    return kScreenCopyOk;
}

} // namespace platform::capture
