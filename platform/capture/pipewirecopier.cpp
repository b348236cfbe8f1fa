/*
 * Copies an area of the shared screen out of a GStreamer pipeline fed by the screen cast session's
 * PipeWire stream. Private holds the pipeline, its appsink and the newest sample. copy starts the
 * pipeline on its first call, then takes the newest sample, waiting up to firstPictureMs only
 * while none is held. It reconnects after a run of empty pictures, and checks the bus for an error
 * or end of stream, either of which sets broken for good. The sample is mapped as BGRx and sampled
 * into the caller's bottom-up buffer, with pixels off the monitor written as 0 and masked
 * rectangles blanked last.
 */
#include "platform/capture/pipewirecopier.h"

#include "platform/capture/emptypictures.h"
#include "platform/capture/gobjecthandles.h"
#include "platform/capture/screencastsession.h"
#include "platform/capture/sharedscreen.h"
#include "platform/capture/streamarea.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace platform::capture {

namespace {

// Empty pictures in a row after which the stream is connected afresh, and
// how often that is done.
constexpr int kEmptyBeforeReconnect = 10;
// Counted over the copier's whole life, since reconnects is never lowered: after the third
// reconnect, reconnectWhenEmpty returns false and copy goes on with whatever sample it holds.
constexpr int kReconnects = 3;
// A wait for a picture looks at the empty ones this often (milliseconds).
constexpr int kWaitSliceMs = 100;

} // namespace

struct PipeWireScreenCopier::Private {
    std::shared_ptr<SharedScreen> screen;
    int firstPictureMs = 3000;
    ScreenCastFailure failure = ScreenCastFailure::None;
    std::shared_ptr<ScreenCastSession> session;
    GOwned<GstElement> pipeline;
    GstElement* sink = nullptr; // owned by the pipeline
    GOwned<GstSample> latest;
    bool broken = false; // the stream failed or ended: no more copies
    // Shared through the shared_ptr with dropEmptyPictures, set up in start; this side only reads
    // it with load and resets it with store.
    std::shared_ptr<std::atomic<int>> emptyInARow = std::make_shared<std::atomic<int>>(0);
    int reconnects = 0;

    // Going through stop puts the pipeline in the NULL state before its handle is released, which
    // GStreamer expects of an element losing its last reference.
    ~Private() { stop(); }

    // The picture held goes first: its memory is the stream's.
    void stop() {
        latest.reset();
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        pipeline.reset();
        // sink pointed into the pipeline just released, so it is cleared with it; copy tests
        // pipeline, not sink, to tell whether a stream runs.
        sink = nullptr;
    }

    // The stream handed on only empty pictures for a while: it is connected
    // afresh (its buffers are made anew), a few times at most. True when
    // it was.
    bool reconnectWhenEmpty() {
        // Example: with 10 empty pictures counted and 1 reconnect done, it reconnects; with 9
        // counted, or with 3 reconnects done, nothing changes and false is returned.
        if (emptyInARow->load() < kEmptyBeforeReconnect || reconnects >= kReconnects)
            return false;
        qWarning() << "The shared screen's stream sends empty pictures; connecting to it again";
        ++reconnects;
        stop();
        // Reset before start, so the new stream counts from 0 and does not trip another reconnect
        // at once.
        emptyInARow->store(0);
        // Unlike the first start from copy, a failure here marks the copier broken, so no later
        // copy tries again.
        if (!start()) {
            broken = true;
            return false;
        }
        return true;
    }

    // pipewiresrc → videoconvert → BGRx → appsink (the latest picture only).
    bool start() {
        // Asks for the session without the pointer. A null session leaves broken false, so copy
        // answers kScreenCopyNoContext and a later copy tries start again.
        session = screen->session(false);
        if (!session) {
            failure = screen->failure();
            return false;
        }
        failure = ScreenCastFailure::None;
        // The motion search may copy before anything else used GStreamer.
        if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) {
            broken = true;
            return false;
        }
        pipeline = sunk(gst_pipeline_new("screen-copies"));
        GstElement* src = gst_element_factory_make("pipewiresrc", nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* format = gst_element_factory_make("capsfilter", nullptr);
        sink = gst_element_factory_make("appsink", nullptr);
        // Only elements that were made are added, so the bin owns each one and releases it with
        // the pipeline; a missing element is caught by the check below.
        for (GstElement* e : {src, convert, format, sink})
            if (e)
                gst_bin_add(GST_BIN(pipeline.get()), e);
        if (!src || !convert || !format || !sink ||
            !gst_element_link_many(src, convert, format, sink, nullptr)) {
            broken = true;
            return false;
        }
        // The path property takes the PipeWire node id as a decimal string.
        g_object_set(src, "fd", session->pipeWireFd(), "path",
                     QByteArray::number(session->node()).constData(), nullptr);
        dropEmptyPictures(src, emptyInARow);
        GOwned<GstCaps> bgrx(
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
        g_object_set(format, "caps", bgrx.get(), nullptr);
        // The appsink keeps one buffer, drops older ones and does not wait on the clock, so a pull
        // gives the newest picture as soon as it is there.
        g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "enable-last-sample",
                     FALSE, nullptr);
        if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            broken = true;
            return false;
        }
        return true;
    }

    // The stream told of an error or its end.
    bool streamEnded() {
        // Pops at most one error or end-of-stream message without blocking; any other message
        // stays on the bus.
        GOwned<GstBus> bus(gst_element_get_bus(pipeline.get()));
        GOwned<GstMessage> message(
            gst_bus_pop_filtered(bus.get(), GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message.get(), &error, nullptr);
            qWarning().noquote() << "The shared screen's stream failed:"
                                 << (error ? error->message : "");
            g_clear_error(&error);
        }
        // Also true when the appsink itself has reached end of stream, even with no message left
        // on the bus.
        return message || gst_app_sink_is_eos(GST_APP_SINK(sink));
    }

    // Takes the newest picture the sink holds; waits `ms` for one, but not
    // past a run of empty pictures (the stream is connected afresh then).
    void takeLatest(int ms) {
        QElapsedTimer waited;
        waited.start();
        do {
            // Waits in slices of at most 100 ms. Example: ms 3000 with 2950 elapsed gives 50; ms 0
            // gives a negative slice, clamped to 0, so there is one pull that does not block, and
            // the loop ends because elapsed is not below 0.
            const qint64 slice = std::min<qint64>(kWaitSliceMs, ms - waited.elapsed());
            if (GstSample* sample = gst_app_sink_try_pull_sample(
                    GST_APP_SINK(sink), GstClockTime(std::max<qint64>(0, slice)) * GST_MSECOND)) {
                // A new sample replaces the one held; when none comes, the older sample stays and
                // is copied again.
                latest.reset(sample);
                return;
            }
        } while (emptyInARow->load() < kEmptyBeforeReconnect && waited.elapsed() < ms);
    }
};

PipeWireScreenCopier::PipeWireScreenCopier(std::shared_ptr<SharedScreen> screen, int firstPictureMs)
    : d(std::make_unique<Private>()) {
    d->screen = std::move(screen);
    d->firstPictureMs = firstPictureMs;
}

PipeWireScreenCopier::~PipeWireScreenCopier() = default;

ScreenCastFailure PipeWireScreenCopier::failure() const {
    return d->failure;
}

int PipeWireScreenCopier::copy(const QRect& area, std::uint32_t* bottomUp,
                               const QVector<QRect>& masked) {
    const int w = area.width();
    const int h = area.height();
    // An empty area is answered before any stream is started.
    if (w <= 0 || h <= 0)
        return kScreenCopyNoImage;
    if (d->broken)
        return kScreenCopyFailed;
    if (!d->pipeline && !d->start())
        return d->broken ? kScreenCopyFailed : kScreenCopyNoContext;
    // The first copy waits up to firstPictureMs for a picture; once a sample is held, a copy only
    // takes a newer one that is already waiting.
    d->takeLatest(d->latest ? 0 : d->firstPictureMs);
    if (d->reconnectWhenEmpty())
        d->takeLatest(d->firstPictureMs);
    // After a reconnect whose start found no session, broken stays false but the pipeline is gone;
    // both cases end here.
    if (d->broken || !d->pipeline)
        return kScreenCopyFailed;
    if (d->streamEnded()) {
        d->broken = true;
        return kScreenCopyFailed;
    }
    // No picture came within the wait.
    if (!d->latest)
        return kScreenCopyFailed;

    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(d->latest.get());
    GstBuffer* buffer = gst_sample_get_buffer(d->latest.get());
    // The capsfilter asks for BGRx, and this check makes sure the sample really is 4-byte BGRx
    // before its rows are read as 32-bit words.
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx)
        return kScreenCopyUnreadable;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return kScreenCopyUnreadable;
    const QSize picture(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    const auto* pixels = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    // place is the monitor in desktop coordinates; when the session gives none, the picture is
    // taken as lying at the origin at its own size.
    const QRect place =
        d->session->area().isEmpty() ? QRect(QPoint(0, 0), picture) : d->session->area();

    // Each desktop pixel of the area from the picture pixel under its
    // middle; pixels off the shared monitor are 0.
    const double sx = double(picture.width()) / place.width();
    const double sy = double(picture.height()) / place.height();
    // Worked out once per copy, as every line uses the same columns; -1 marks a column off the
    // monitor. Example: monitor at x 1440, area left 1400, so c = 0 gives x = -40 and a 0 pixel.
    std::vector<int> columns(std::size_t(w), -1);
    for (int c = 0; c < w; ++c) {
        const int x = area.left() + c - place.left();
        if (x >= 0 && x < place.width())
            columns[std::size_t(c)] = std::min(int((x + 0.5) * sx), picture.width() - 1);
    }
    const bool unscaled = picture == place.size();
    for (int line = 0; line < h; ++line) {
        std::uint32_t* out = bottomUp + std::size_t(h - 1 - line) * std::size_t(w);
        const int y = area.top() + line - place.top();
        if (y < 0 || y >= place.height()) {
            std::fill(out, out + w, 0u);
            continue;
        }
        // Clamped to the picture's last row, so a rounding up at the bottom edge cannot read past
        // it.
        const int row = std::min(int((y + 0.5) * sy), picture.height() - 1);
        const auto* in = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(row) * stride);
        // With no scaling and the area wholly inside the monitor horizontally, a line is one
        // straight copy. QRect right() is inclusive: area left 0, width 1440 gives right 1439,
        // which fits a monitor at 0 that is 1440 wide.
        if (unscaled && area.left() >= place.left() && area.right() <= place.right()) {
            std::memcpy(out, in + (area.left() - place.left()), std::size_t(w) * 4);
            continue;
        }
        for (int c = 0; c < w; ++c)
            out[c] = columns[std::size_t(c)] < 0 ? 0u : in[columns[std::size_t(c)]];
    }
    // The frame is unmapped before masking, since blankMasked works on the caller's buffer only.
    gst_video_frame_unmap(&frame);

    // Masked rectangles are blanked last, so they override whatever was copied under them.
    blankMasked(area, bottomUp, masked);
    return kScreenCopyOk;
}

} // namespace platform::capture
