#pragma once
// The output formats. Settings.ini, the scheduler and the other programs
// keep a format as its number ("Protocol: "); in code it is a `Format`, and
// what differs from one format to the next is read off its descriptor
// instead of being compared against numbers.

#include <optional>

namespace recorder {

enum class Format : int {
    Mpeg2 = 0,
    WindowsMedia = 1,
    Dvd = 2,
    WindowsMediaMpeg4 = 3,
    Mpeg4Avi = 4,
    UncompressedAvi = 5,
    CodecAvi = 6,
    Mp4 = 7,
    Mpeg2ForMp4 = 8,
};

struct FormatDescriptor {
    Format format;
    const char* extension; // of the recorded file
    int sizeMultiple;      // the recorded width and height are rounded down to this
    bool asf;              // a Windows Media (ASF) file, written from a profile
    bool dvd;              // DVD video, for DVD folders
    bool convertsToMp4;    // recorded as MPEG, then converted to ".mp4" by ffmpeg
};

// The format a number stands for; none for a number no format has.
std::optional<Format> formatOf(int protocol);

// The number stands for one of these formats.
template <typename... Formats> bool isFormat(int protocol, Formats... formats) {
    const std::optional<Format> f = formatOf(protocol);
    return f && ((*f == formats) || ...);
}

// The descriptor of a format number. A number no format has is named and
// sized as MPEG-2 (what a recording of it would be called); whether it
// records at all is the build's to say.
const FormatDescriptor& formatDescriptor(int protocol);

} // namespace recorder
