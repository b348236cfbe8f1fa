#pragma once
// "pelloramp2venc": an MPEG-2 video encoder element driving libavcodec's
// mpeg2video directly (the libav wrapper element cannot open that encoder on
// this stack). Raw I420 in, MPEG-2 elementary stream out. Properties:
// bitrate, max-bitrate, min-bitrate (bit/s), gop-size, closed-gop,
// intra-vlc, profile, level, video-format, aspect (0 square pixels, 2 4:3,
// 3 16:9). They are read when the stream starts.

namespace platform::media {

inline constexpr const char* kMpeg2EncoderFactory = "pelloramp2venc";

// Registers the element with GStreamer (once); false when that failed.
bool registerMpeg2Encoder();

} // namespace platform::media
