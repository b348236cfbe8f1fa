// What each format number stands for: its file's extension, the size its
// pictures are rounded to, and what it is.

#include "recorder/core/formats.h"

#include <gtest/gtest.h>

#include <string>

using namespace recorder;

namespace {

TEST(Formats, EveryNumberHasItsDescriptor) {
    const struct {
        int protocol;
        Format format;
        const char* extension;
        int sizeMultiple;
        bool asf, dvd, convertsToMp4;
    } cases[] = {
        {0, Format::Mpeg2, ".mpg", 8, false, false, false},
        {1, Format::WindowsMedia, ".wmv", 8, true, false, false},
        {2, Format::Dvd, ".dvd.mpg", 8, false, true, false},
        {3, Format::WindowsMediaMpeg4, ".wmv", 8, true, false, false},
        {4, Format::Mpeg4Avi, ".avi", 8, false, false, false},
        {5, Format::UncompressedAvi, ".avi", 8, false, false, false},
        {6, Format::CodecAvi, ".avi", 8, false, false, false},
        {7, Format::Mp4, ".mp4", 16, false, false, false},
        {8, Format::Mpeg2ForMp4, ".mpg", 16, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        ASSERT_EQ(formatOf(c.protocol), c.format);
        const FormatDescriptor& d = formatDescriptor(c.protocol);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(int(d.format), c.protocol) << "the number Settings.ini keeps";
        EXPECT_EQ(std::string(d.extension), c.extension);
        EXPECT_EQ(d.sizeMultiple, c.sizeMultiple);
        EXPECT_EQ(d.asf, c.asf);
        EXPECT_EQ(d.dvd, c.dvd);
        EXPECT_EQ(d.convertsToMp4, c.convertsToMp4);
    }
}

// A number no format has (a damaged Settings.ini) has no format, and its
// file would be named and sized as MPEG-2's.
TEST(Formats, UnknownNumbers) {
    for (int protocol : {-1, 9, 1000}) {
        SCOPED_TRACE(protocol);
        EXPECT_FALSE(formatOf(protocol).has_value());
        EXPECT_EQ(std::string(formatDescriptor(protocol).extension), ".mpg");
        EXPECT_EQ(formatDescriptor(protocol).sizeMultiple, 8);
    }
}

} // namespace
