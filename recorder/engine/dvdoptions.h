#pragma once
// The DVD values of a recording: multiplexer mode, the encoder's video
// format, TV standard and aspect, and the video bit rate that keeps a
// recording of the set length on one DVD. Reset before every build; the bit
// rate is decided with the settings and kept for the whole run.

#include <QString>

namespace recorder {

struct DvdValues {
    int DvdMuxMode = 1;      // 7 when the DVD options are valid
    int DvdVideoFormat = 0;  // 4 NTSC, 3 PAL, 0 none
    int DvdTvStandard = 0;   // 2 NTSC, 1 PAL
    int DvdAspectCode = 0;   // 0 square pixels, 2 for 4:3, 3 for 16:9
    int DvdVideoBitrate = 0; // kbit/s, kept between builds

    // The per-build defaults (the bit rate stays).
    void resetForBuild() {
        DvdMuxMode = 1;
        DvdVideoFormat = 0;
        DvdTvStandard = 0;
        DvdAspectCode = 0;
    }
};

// Bits of the DVD_Mode setting.
inline constexpr int kDvdModeOutput = 1 << 0;
inline constexpr int kDvdModeNtsc = 1 << 1;
inline constexpr int kDvdModePal = 1 << 2;
inline constexpr int kDvdModeAspect11 = 1 << 3;
inline constexpr int kDvdModeAspect43 = 1 << 4;
inline constexpr int kDvdModeAspect169 = 1 << 5;

// Whether the DVD output is on, and the frame it is scaled to.
struct DvdFrame {
    bool active = false;
    int width = 0;
    int height = 0;
};

// Reads the DVD_Mode bits into the DVD values and the frame; empty when
// done, otherwise the message that says what the options lack.
QString ReadDvdOptions(int mode, DvdValues& dvd, DvdFrame& frame);

} // namespace recorder
