/*
 * Defines a GStreamer video filter that converts BGRx and BGRA pictures to I420 with libyuv and
 * passes other formats through. transformCaps offers each structure both converted and unchanged,
 * with the converted form first. setInfo then accepts only equal sizes with either that conversion
 * or identical formats, and sets passthrough for identical ones. transformFrame does the
 * conversion, and registerScreenConvert registers the type once per process.
 */
#include "platform/media/screenconvert.h"

#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>
#include <libyuv/convert_from_argb.h>

#include <initializer_list>

namespace {

// The instance and class structs add nothing to their parents, but G_DEFINE_TYPE needs both.
struct ScreenConvert {
    GstVideoFilter parent;
};
struct ScreenConvertClass {
    GstVideoFilterClass parent_class;
};

// Generates screen_convert_get_type, which calls screen_convert_class_init and screen_convert_init
// below.
G_DEFINE_TYPE(ScreenConvert, screen_convert, GST_TYPE_VIDEO_FILTER)

// Whether the structure's "format" may be one of NAMES (no format: any).
bool mayBe(const GstStructure* s, std::initializer_list<const char*> names) {
    // A format list matches when any entry matches, and a non-string value never does. For
    // example, {I420, NV12} against {"I420"} gives true.
    const GValue* format = gst_structure_get_value(s, "format");
    if (!format)
        return true;
    auto matches = [&](const GValue* v) {
        if (!G_VALUE_HOLDS_STRING(v))
            return false;
        for (const char* name : names)
            if (g_strcmp0(g_value_get_string(v), name) == 0)
                return true;
        return false;
    };
    if (GST_VALUE_HOLDS_LIST(format)) {
        for (guint i = 0; i < gst_value_list_get_size(format); ++i)
            if (matches(gst_value_list_get_value(format, i)))
                return true;
        return false;
    }
    return matches(format);
}

// Sets the structure's "format" to the screen formats the converter takes.
void setScreenFormats(GstStructure* s) {
    GValue list = G_VALUE_INIT;
    // gst_value_list_append_and_take_value takes v, so v is not unset. gst_structure_set_value
    // copies the list, so the local list is freed afterwards.
    gst_value_list_init(&list, 2);
    for (const char* name : {"BGRx", "BGRA"}) {
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_STRING);
        g_value_set_string(&v, name);
        gst_value_list_append_and_take_value(&list, &v);
    }
    gst_structure_set_value(s, "format", &list);
    g_value_unset(&list);
}

// Each structure as converted (first, so it is preferred) and as it is.
GstCaps* transformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps,
                       GstCaps* filter) {
    GstCaps* out = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        // Caps on the sink side produce src caps, which turns screen formats into I420; caps on
        // the src side turn I420 back into BGRx or BGRA.
        const bool toI420 = direction == GST_PAD_SINK;
        if (toI420 ? mayBe(s, {"BGRx", "BGRA"}) : mayBe(s, {"I420"})) {
            GstStructure* c = gst_structure_copy(s);
            // Colorimetry and chroma-site describe the other format, so they are dropped. The I420
            // side says bt601, which is what the conversion produces.
            gst_structure_remove_fields(c, "colorimetry", "chroma-site", nullptr);
            if (toI420)
                gst_structure_set(c, "format", G_TYPE_STRING, "I420", "colorimetry", G_TYPE_STRING,
                                  "bt601", nullptr);
            else
                setScreenFormats(c);
            gst_caps_append_structure(out, c);
        }
        // The original structure always follows, so passthrough stays possible. For example, BGRx
        // 1920x1080 gives [I420 bt601 1920x1080, BGRx 1920x1080].
        gst_caps_append_structure(out, gst_structure_copy(s));
    }
    if (filter) {
        // GST_CAPS_INTERSECT_FIRST keeps the filter's order of preference. The caller owns the
        // caps that are returned.
        GstCaps* both = gst_caps_intersect_full(filter, out, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(out);
        out = both;
    }
    return out;
}

gboolean setInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out) {
    const GstVideoFormat from = GST_VIDEO_INFO_FORMAT(in);
    const GstVideoFormat to = GST_VIDEO_INFO_FORMAT(out);
    // The element never scales, so different sizes are refused.
    if (GST_VIDEO_INFO_WIDTH(in) != GST_VIDEO_INFO_WIDTH(out) ||
        GST_VIDEO_INFO_HEIGHT(in) != GST_VIDEO_INFO_HEIGHT(out))
        return FALSE;
    const bool converts = (from == GST_VIDEO_FORMAT_BGRx || from == GST_VIDEO_FORMAT_BGRA) &&
                          to == GST_VIDEO_FORMAT_I420;
    if (!converts && from != to)
        return FALSE;
    // With equal formats the base transform hands buffers on untouched, and transformFrame is not
    // called.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(filter), converts ? FALSE : TRUE);
    return TRUE;
}

GstFlowReturn transformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    // libyuv's ARGB is B, G, R, A in memory, which matches BGRx and BGRA; the fourth byte is
    // ignored. Output planes 0, 1 and 2 are Y, U and V. A nonzero result means the conversion
    // failed.
    const int failed =
        libyuv::ARGBToI420(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(in, 0)),
                           GST_VIDEO_FRAME_PLANE_STRIDE(in, 0),
                           static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0)),
                           GST_VIDEO_FRAME_PLANE_STRIDE(out, 0),
                           static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 1)),
                           GST_VIDEO_FRAME_PLANE_STRIDE(out, 1),
                           static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 2)),
                           GST_VIDEO_FRAME_PLANE_STRIDE(out, 2), GST_VIDEO_FRAME_WIDTH(in),
                           GST_VIDEO_FRAME_HEIGHT(in));
    if (failed) {
        GST_ELEMENT_ERROR(filter, STREAM, FAILED, (nullptr),
                          ("could not convert a %dx%d screen picture", GST_VIDEO_FRAME_WIDTH(in),
                           GST_VIDEO_FRAME_HEIGHT(in)));
        return GST_FLOW_ERROR;
    }
    return GST_FLOW_OK;
}

void screen_convert_class_init(ScreenConvertClass* klass) {
    auto* element = GST_ELEMENT_CLASS(klass);
    // The templates allow any raw format; transformCaps and setInfo set the real limits. Each
    // template keeps its own caps reference, which is why any is unreferenced afterwards.
    GstCaps* any = gst_caps_from_string(GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL));
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, any));
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, any));
    gst_caps_unref(any);
    gst_element_class_set_static_metadata(
        element, "Screen picture converter", "Filter/Converter/Video",
        "Converts 32-bit screen pictures to I420", "Pellora Video Capture");
    GST_BASE_TRANSFORM_CLASS(klass)->transform_caps = transformCaps;
    GST_BASE_TRANSFORM_CLASS(klass)->passthrough_on_same_caps = TRUE;
    GST_VIDEO_FILTER_CLASS(klass)->set_info = setInfo;
    GST_VIDEO_FILTER_CLASS(klass)->transform_frame = transformFrame;
}

// The element keeps no state of its own.
void screen_convert_init(ScreenConvert*) {}

} // namespace

namespace platform::media {

bool registerScreenConvert() {
    // The static initialiser runs once, and is thread-safe under C++ rules. Later calls return the
    // first result, including a failure. GST_RANK_NONE keeps autoplugging from choosing the
    // element, so it is only made by name.
    static const bool registered = gst_element_register(nullptr, kScreenConvertFactory,
                                                        GST_RANK_NONE, screen_convert_get_type());
    return registered;
}

} // namespace platform::media
