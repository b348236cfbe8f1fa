// The screen converter on its own: 32-bit pictures become BT.601 I420 with the
// right colours at any size; other formats pass through untouched.
#include "platform/media/screenconvert.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using platform::media::kScreenConvertFactory;
using platform::media::registerScreenConvert;

namespace {

// One conversion: the format and size the test source is forced to, and the format expected out of
// the converter.
struct Case {
    const char* in;
    int width, height;
    const char* out;
};

// The -1 defaults stay when the output is not I420 or the frame cannot be mapped; format stays
// empty when no sample arrives.
struct Converted {
    std::string format, colorimetry;
    int y = -1, u = -1, v = -1; // the first pixel's, for I420
};

// One pure red picture of FORMAT through the converter.
Converted convertRed(const Case& c) {
    // num-buffers=1 makes a single solid red frame; the caps filter forces the input format and
    // size before the converter, and the appsink named out collects the result.
    const std::string line =
        "videotestsrc num-buffers=1 pattern=solid-color foreground-color=0xffff0000 ! "
        "video/x-raw,format=" +
        std::string(c.in) + ",width=" + std::to_string(c.width) +
        ",height=" + std::to_string(c.height) + " ! " + kScreenConvertFactory +
        " ! appsink name=out";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(line.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    // A pipeline that fails to parse yields an empty result, so the format check fails instead of
    // crashing.
    if (!pipeline)
        return {};
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits up to ten seconds; a null sample leaves the defaults in place.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
    Converted got;
    if (sample) {
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        got.format = gst_structure_get_string(s, "format");
        if (const char* colorimetry = gst_structure_get_string(s, "colorimetry"))
            got.colorimetry = colorimetry;
        GstVideoInfo info;
        GstVideoFrame frame;
        if (got.format == "I420" && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            // Planes 0, 1 and 2 of I420 hold Y, U and V, so byte 0 of each is the top-left pixel's
            // value.
            got.y = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0))[0];
            got.u = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1))[0];
            got.v = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2))[0];
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // The sink came from gst_bin_get_by_name with its own reference, released apart from the
    // pipeline's.
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return got;
}

} // namespace

TEST(ScreenConvert, MakesI420FromScreenPicturesAndPassesTheRestOn) {
    gst_init(nullptr, nullptr);
    // The factory has to be registered after gst_init and before any pipeline names
    // kScreenConvertFactory.
    ASSERT_TRUE(registerScreenConvert());
    const Case cases[] = {
        {"BGRx", 64, 48, "I420"},
        {"BGRA", 63, 47, "I420"}, // odd sizes: the last chroma column and row
        {"RGB16", 64, 48, "RGB16"},
        {"I420", 64, 48, "I420"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const Converted got = convertRed(c);
        EXPECT_EQ(got.format, c.out);
        // rfind at position 0 is a prefix test, so colours are checked only for BGRx and BGRA, not
        // for the pass-through formats.
        if (std::string(c.in).rfind("BGR", 0) == 0) {
            EXPECT_EQ(got.colorimetry, "bt601");
            // Pure red in BT.601, studio range: Y 81, Cb 90, Cr 240.
            EXPECT_LE(std::abs(got.y - 81), 2);
            EXPECT_LE(std::abs(got.u - 90), 2);
            EXPECT_LE(std::abs(got.v - 240), 2);
        }
    }
}
