/*
 * Looks format numbers up in a fixed table whose row index equals the enum value, so formatOf
 * accepts only 0 to 8 and formatDescriptor falls back to the MPEG-2 row for any other number.
 */
#include "recorder/core/formats.h"

#include <array>

namespace recorder {
namespace {

// In the order of the numbers.
constexpr std::array<FormatDescriptor, 9> kFormats{{
    {Format::Mpeg2, ".mpg", 8, false, false, false},
    {Format::WindowsMedia, ".wmv", 8, true, false, false},
    {Format::Dvd, ".dvd.mpg", 8, false, true, false},
    {Format::WindowsMediaMpeg4, ".wmv", 8, true, false, false},
    {Format::Mpeg4Avi, ".avi", 8, false, false, false},
    {Format::UncompressedAvi, ".avi", 8, false, false, false},
    {Format::CodecAvi, ".avi", 8, false, false, false},
    {Format::Mp4, ".mp4", 16, false, false, false},
    {Format::Mpeg2ForMp4, ".mpg", 16, false, false, true},
}};

} // namespace

std::optional<Format> formatOf(int protocol) {
    if (protocol < 0 || protocol >= int(kFormats.size()))
        return std::nullopt;
    return kFormats[std::size_t(protocol)].format;
}

const FormatDescriptor& formatDescriptor(int protocol) {
    const std::optional<Format> f = formatOf(protocol);
    // For example, protocol 12 gives nullopt and so row 0: ".mpg", size multiple 8.
    return kFormats[std::size_t(f ? int(*f) : int(Format::Mpeg2))];
}

} // namespace recorder
