// AVI (through a codec and uncompressed) and MP4 recordings made through the
// build dispatcher, each checked as a player would read it.

#include "recordingworld.h"

#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "tests/support/mediaprobe.h"

#include <ostream>

using testsupport::meanVolumeDb;
using testsupport::probeFile;

namespace {

struct FormatCase {
    const char* label;
    int protocol;
    const char* codecSetting; // VideoCodec for format 6
    const char* file;
    const char* container; // ffprobe's format name contains this
    const char* videoCodec;
    const char* audioCodec;
    int height; // MP4 sizes are multiples of 16
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.label;
}

class Formats : public RecordingWorld, public ::testing::WithParamInterface<FormatCase> {};

} // namespace

TEST_P(Formats, TenSecondsPlayWithPictureAndSound) {
    const FormatCase& c = GetParam();
    settings().Protocol = c.protocol;
    settings().VideoCodec = QLatin1String(c.codecSetting);
    // A codec without stored settings shows its dialog: accepted as it is.
    world.answer({QStringLiteral("ok")});
    const QString file = record(QLatin1String(c.file), 10);
    ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
    const auto p = probeFile(file);
    expectRecording(p, 10, 25, true, 1, 0.1);
    EXPECT_TRUE(p.formatName.contains(QLatin1String(c.container))) << p.formatName.toStdString();
    ASSERT_TRUE(p.video() && p.audio());
    EXPECT_EQ(p.video()->codec, QLatin1String(c.videoCodec));
    EXPECT_EQ(p.video()->width, 640);
    EXPECT_EQ(p.video()->height, c.height);
    EXPECT_EQ(p.audio()->codec, QLatin1String(c.audioCodec));
    EXPECT_GT(meanVolumeDb(file), -40) << "the tone is in the recording";
    EXPECT_TRUE(engine.failureText().isEmpty()) << engine.failureText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    AviAndMp4, Formats,
    ::testing::Values(
        FormatCase{"Mpeg4Avi", 4, "", "mpeg4.avi", "avi", "msmpeg4v3", "pcm_s16le", 360},
        FormatCase{"H264Avi", 6, "H.264 Video Codec (x264)", "h264.avi", "avi", "h264", "pcm_s16le",
                   360},
        FormatCase{"MotionJpegAvi", 6, "Motion JPEG Video Codec", "mjpeg.avi", "avi", "mjpeg",
                   "pcm_s16le", 360},
        FormatCase{"UncompressedAvi", 5, "", "raw.avi", "avi", "rawvideo", "pcm_s16le", 360},
        FormatCase{"Mp4", 7, "", "clip.mp4", "mp4", "h264", "aac", 352}),
    [](const auto& param) { return std::string(param.param.label); });
