/*
 * Reads a rectangle of the X root window into a caller's buffer as bottom-up 32-bit rows. Private
 * checks the server once: whether MIT-SHM is present, and whether the root's pixmap format is 32
 * bits per pixel, least significant byte first, the only layout copied. copy asks for a Z-pixmap
 * image either into a shared segment or as a plain reply, flips the rows into the buffer, then
 * zeroes the masked parts. A segment that cannot be set up switches the object to plain requests
 * for good.
 */
#include "platform/desktop/screencopy.h"

#include "platform/desktop/x11desktop.h"
#include "platform/desktop/xcbhandles.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

using xcb::Owned;

// A System V shared-memory segment attached here and on the X server.
class SharedSegment {
public:
    // Creates a segment of `bytes`, attaches it here read-only and asks the server to attach it.
    // Any failure leaves bytes_ at 0, which ok() reports, and the destructor undoes whichever
    // steps were reached.
    SharedSegment(xcb_connection_t* c, std::size_t bytes) : c_(c) {
        id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id_ < 0)
            return;
        void* at = shmat(id_, nullptr, SHM_RDONLY);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(id_, IPC_RMID, nullptr);
            id_ = -1;
            return;
        }
        data_ = static_cast<const std::uint8_t*>(at);
        seg_ = xcb_generate_id(c_);
        xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_shm_attach_checked(c_, seg_, uint32_t(id_), 0));
        // Marked for removal at once: it goes when both sides detach.
        shmctl(id_, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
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

// Rows of the server's 32-bit image into bottom-up rows.
void flipRows(const std::uint8_t* src, int w, int h, std::uint32_t* dst) {
    const std::size_t rowBytes = std::size_t(w) * 4;
    for (int r = 0; r < h; ++r)
        std::memcpy(dst + std::size_t(r) * std::size_t(w), src + std::size_t(h - 1 - r) * rowBytes,
                    rowBytes);
}

} // namespace

class ScreenCopy::Private {
public:
    X11Desktop& desktop;
    bool shm = false;
    bool fourBytes = false; // the root's pixels are 32 bits, least significant byte first
    std::unique_ptr<SharedSegment> segment;

    explicit Private(X11Desktop& d) : desktop(d) {
        xcb_connection_t* c = d.connection();
        if (!d.ok())
            return;
        const xcb_setup_t* setup = xcb_get_setup(c);
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
        shm = ext && ext->present;
        // The root window's depth and its pixmap format.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (; it.rem; xcb_screen_next(&it))
            if (it.data->root == d.root())
                break;
        if (!it.rem)
            return;
        const uint8_t depth = it.data->root_depth;
        // Looks at the pixmap format of the root's depth: depth 24 stored in 32 bits counts, as
        // does depth 32.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth)
                fourBytes = f.data->bits_per_pixel == 32 && (depth == 24 || depth == 32) &&
                            setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    }
};

ScreenCopy::ScreenCopy(X11Desktop& desktop) : d(std::make_unique<Private>(desktop)) {}

ScreenCopy::~ScreenCopy() = default;

bool ScreenCopy::sharedMemory() const {
    return d->shm;
}

int ScreenCopy::copy(const QRect& area, std::uint32_t* bottomUp, const QVector<QRect>& masked) {
    xcb_connection_t* c = d->desktop.connection();
    if (!d->desktop.ok())
        return kScreenCopyNoContext;
    if (!d->fourBytes)
        return kScreenCopyUnreadable;
    const int w = area.width();
    const int h = area.height();
    // Empty areas, and sizes beyond 0x7FFF that the requests' 16-bit fields are not given, return
    // kScreenCopyNoImage.
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF)
        return kScreenCopyNoImage;
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;

    if (d->shm) {
        // A segment is kept between copies and replaced only when too small, so a smaller area
        // reuses a larger one. The old segment is released before the new one is made.
        if (!d->segment || d->segment->bytes() < bytes) {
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
        Owned<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, d->desktop.root(), int16_t(area.x()), int16_t(area.y()),
                              uint16_t(w), uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              d->segment->seg(), 0),
            &error));
        // Any error is freed unread; only a missing reply counts as failure.
        std::free(error);
        if (!reply)
            return kScreenCopyFailed;
        // Fewer bytes than the area needs means the pixels are not 4 bytes each.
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
        if (std::size_t(xcb_get_image_data_length(reply.get())) < bytes)
            return kScreenCopyUnreadable;
        flipRows(xcb_get_image_data(reply.get()), w, h, bottomUp);
    }

    for (const QRect& m : masked) {
        const QRect part = m.intersected(area);
        if (part.isEmpty())
            continue;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            // Screen row y sits at buffer row area.bottom() - y: for an area spanning y 10 to 19,
            // y 10 goes to buffer row 9.
            std::uint32_t* row = bottomUp + std::size_t(area.bottom() - y) * std::size_t(w);
            // QRect right() is inclusive, hence the + 1: a mask from x 5 to 7 in an area starting
            // at x 0 zeroes pixels 5, 6 and 7.
            std::fill(row + (part.left() - area.left()), row + (part.right() - area.left() + 1),
                      0u);
        }
    }
    return kScreenCopyOk;
}

} // namespace platform
