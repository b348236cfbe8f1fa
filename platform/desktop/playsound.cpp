/*
 * Plays a sound file through a GStreamer playbin. startPlayer checks for a regular file,
 * initialises GStreamer on first use, points a playbin at the file's URI and sets it playing. Both
 * public functions then wait on the pipeline's bus for end of stream or an error, on the caller's
 * thread or a detached one, and set the pipeline to NULL before letting it go.
 */
#include "platform/desktop/playsound.h"

#include "platform/media/gstref.h"

#include <QFileInfo>
#include <QUrl>

#include <gst/gst.h>

#include <thread>

namespace platform {

using media::GstRef;

namespace {

// A playing player of the file; empty when it cannot play.
GstRef<GstElement> startPlayer(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    GstRef<GstElement> player =
        GstRef<GstElement>::adopt(gst_element_factory_make("playbin", nullptr));
    if (!player)
        return {};
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    g_object_set(player.get(), "uri", uri.constData(), nullptr);
    // A file that carries video would otherwise get a video output; fakesink drops those frames.
    if (GstElement* video = gst_element_factory_make("fakesink", nullptr))
        g_object_set(player.get(), "video-sink", video, nullptr);
    if (gst_element_set_state(player.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(player.get(), GST_STATE_NULL);
        return {};
    }
    return player;
}

} // namespace

bool playSoundAndWait(const QString& path, int limitMs) {
    GstRef<GstElement> player = startPlayer(path);
    if (!player)
        return false;
    GstRef<GstBus> bus = GstRef<GstBus>::adopt(gst_element_get_bus(player.get()));
    // Blocks up to limitMs for the first end-of-stream or error message, discarding all others; a
    // null result means the time ran out.
    GstRef<GstMessage> end = GstRef<GstMessage>::adopt(
        gst_bus_timed_pop_filtered(bus.get(), GstClockTime(limitMs) * GST_MSECOND,
                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(player.get(), GST_STATE_NULL);
    return end && GST_MESSAGE_TYPE(end.get()) == GST_MESSAGE_EOS;
}

bool playSoundAsync(const QString& path) {
    GstRef<GstElement> player = startPlayer(path);
    if (!player)
        return false;
    // The playback is waited for on a thread of its own, then taken down.
    std::thread([player = std::move(player)]() mutable {
        GstRef<GstBus> bus = GstRef<GstBus>::adopt(gst_element_get_bus(player.get()));
        GstRef<GstMessage> end = GstRef<GstMessage>::adopt(gst_bus_timed_pop_filtered(
            bus.get(), 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        gst_element_set_state(player.get(), GST_STATE_NULL);
    }).detach();
    return true;
}

} // namespace platform
