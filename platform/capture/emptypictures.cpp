/*
 * Drops buffers that carry no bytes with a buffer probe on an element's source pad. A shared
 * counter is reset on each whole picture and raised on each dropped one.
 */
#include "platform/capture/emptypictures.h"

#include "platform/capture/gobjecthandles.h"

namespace platform::capture {

bool holdsPicture(GstBuffer* buffer) {
    return buffer && gst_buffer_n_memory(buffer) > 0 && gst_buffer_get_size(buffer) > 0;
}

void dropEmptyPictures(GstElement* src, std::shared_ptr<std::atomic<int>> inARow) {
    GOwned<GstPad> pad(gst_element_get_static_pad(src, "src"));
    if (!pad)
        return;
    // The probe keeps a heap copy of the counter's shared pointer, which the destroy notify frees,
    // so the counter lives as long as the probe.
    gst_pad_add_probe(
        pad.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            auto* count = static_cast<std::shared_ptr<std::atomic<int>>*>(data);
            if (holdsPicture(GST_PAD_PROBE_INFO_BUFFER(info))) {
                if (*count)
                    (*count)->store(0);
                return GST_PAD_PROBE_OK;
            }
            if (*count)
                ++**count;
            return GST_PAD_PROBE_DROP;
        },
        new std::shared_ptr<std::atomic<int>>(std::move(inARow)),
        [](gpointer p) { delete static_cast<std::shared_ptr<std::atomic<int>>*>(p); });
}

} // namespace platform::capture
