#include "platform/media/diskreserve.h"

#include "platform/media/graphbus.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QString>

#include <algorithm>
#include <memory>

namespace platform::media {

namespace {

// The free room is looked up after this much is written.
constexpr qint64 kCheckEvery = qint64(8) << 20;

struct Watch {
    GstElement* sink; // owns the pad the probe is on
    qint64 sinceCheck = 0;
    bool told = false;
};

GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* w = static_cast<Watch*>(data);
    if (w->told)
        return GST_PAD_PROBE_OK;
    if (GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info))
        w->sinceCheck += qint64(gst_buffer_get_size(b));
    if (w->sinceCheck < kCheckEvery)
        return GST_PAD_PROBE_OK;
    w->sinceCheck = 0;
    gchar* location = nullptr;
    g_object_get(G_OBJECT(w->sink), "location", &location, nullptr);
    const QString file = QString::fromUtf8(location ? location : "");
    g_free(location);
    if (file.isEmpty())
        return GST_PAD_PROBE_OK;
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    if (!disk.isValid() || disk.bytesAvailable() >= diskReserveFor(disk.bytesTotal()))
        return GST_PAD_PROBE_OK;
    w->told = true;
    // An error after which the streams still end: the recording stops as
    // on a full disk, and the file is ended in the room kept.
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT,
                                        "No space left on the disk.");
    gst_element_post_message(w->sink, gst_message_new_error_with_details(
                                          GST_OBJECT(w->sink), error,
                                          "less than the room kept for ending the file is free",
                                          gst_structure_new_empty(kStreamsCanEnd)));
    g_error_free(error);
    return GST_PAD_PROBE_OK;
}

} // namespace

qint64 diskReserveFor(qint64 totalBytes) {
    return std::min<qint64>(qint64(512) << 20, std::max<qint64>(0, totalBytes) / 8);
}

void keepDiskReserve(GstElement* filesink) {
    GstPad* pad = gst_element_get_static_pad(filesink, "sink");
    if (!pad)
        return;
    auto* watch = new Watch{filesink};
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER), onBuffer, watch,
                      [](gpointer data) { delete static_cast<Watch*>(data); });
    gst_object_unref(pad);
}

} // namespace platform::media
