#pragma once
// The screen source's own picture conversion: 32-bit screen pictures (BGRx,
// BGRA) to I420 in one vectorised pass, several times cheaper than the
// general converter's per-pixel tables. Other formats pass through untouched,
// for the general converter after it. The picture leaves in BT.601 and its
// caps say so, so encoders tag the file to match.

namespace platform::media {

inline constexpr char kScreenConvertFactory[] = "pellorascreenconvert";

// Registers the element under kScreenConvertFactory, once; false if
// GStreamer refuses it.
bool registerScreenConvert();

} // namespace platform::media
