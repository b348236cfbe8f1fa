/*
 * Builds the parameter lists the engine writes to the MPEG sink, multiplexer, scaler and audio and
 * video encoders, from EncoderInputs and the DVD values. Each list comes back in write order. The
 * video list also updates the DVD values' video format, and an audio rate with no Layer II index
 * gives an empty list.
 */
#include "recorder/engine/encoderparameters.h"

#include "recorder/core/formats.h"

namespace recorder {

ParameterList mpegSinkParameters() {
    return {{params::kSinkMode, 1, ParameterType::AsRead}};
}

ParameterList mpegMuxParameters(const EncoderInputs& in, const DvdValues& dvd) {
    // The DVD values' multiplexer mode counts only on the DVD path; otherwise the mode is 1, the
    // same as their per-build default.
    const int mode = in.dvdActive ? dvd.DvdMuxMode : 1;
    return {{params::kMuxMode, mode, ParameterType::AsRead}};
}

ParameterList scalerParameters(const EncoderInputs& in) {
    return {{params::kScalerActive, in.resizeActive ? 1 : 0, ParameterType::UInt},
            {params::kScalerWidth, in.resizeWidth, ParameterType::AsRead},
            {params::kScalerHeight, in.resizeHeight, ParameterType::AsRead}};
}

ParameterList mpeg2VideoEncoderParameters(const EncoderInputs& in, DvdValues& dvd) {
    const bool dvdActive = in.dvdActive;
    // Kilobits become bits in 64-bit arithmetic, and off the DVD path MPEG-2 for MP4 doubles them.
    // The clamp keeps r + 1000000 inside int32: 4000 kbit/s for MP4 gives r = 8000000 and a
    // maximum of 9000000, while 3000000 kbit/s is cut to 2146483647.
    std::int64_t rate =
        dvdActive ? std::int64_t(in.dvdVideoBitrate) * 1000 : std::int64_t(in.videoBitrate) * 1000;
    if (!dvdActive && isFormat(in.protocol, Format::Mpeg2ForMp4))
        rate *= 2;
    const auto r =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(rate, 0, INT32_MAX - 1000000));
    const bool ntsc = (in.dvdMode & kDvdModeNtsc) != 0;
    const bool pal = (in.dvdMode & kDvdModePal) != 0;
    // This is written back before the list is built, so the format entry below carries the new
    // value. NTSC wins when both bits are set, and it is 0 off the DVD path.
    dvd.DvdVideoFormat = dvdActive && ntsc ? 4 : dvdActive && pal ? 3 : 0;
    using T = ParameterType;
    return {
        {params::kVideoRateMode, 0, T::Int},
        {params::kVideoMinRate, 1000000, T::Int},
        {params::kVideoMaxRate, r + 1000000, T::AsRead},
        {params::kVideoRate, r, T::AsRead},
        {params::kVideoParam5, 1, T::Int},
        {params::kVideoParam6, 1, T::Int},
        {params::kVideoParam7, dvdActive ? 8 : 6, T::Int},
        {params::kVideoParam8, dvdActive ? 4 : 1, T::Int},
        {params::kVideoFormat, dvd.DvdVideoFormat, T::Int},
        {params::kTvStandard, dvdActive ? dvd.DvdTvStandard : 0, T::Int},
        {params::kAspect, dvd.DvdAspectCode, T::Int},
    };
}

// Only these six rates have an index: 192 gives 10, while 160 gives -1.
int layer2BitrateIndex(int kbps) {
    switch (kbps) {
    case 64:
        return 4;
    case 96:
        return 6;
    case 128:
        return 8;
    case 192:
        return 10;
    case 256:
        return 12;
    case 384:
        return 14;
    default:
        return -1;
    }
}

ParameterList mpegAudioEncoderParameters(const EncoderInputs& in) {
    const int index = layer2BitrateIndex(in.audioBitrate);
    if (index < 0)
        return {};
    return {{params::kAudioRateIndex, index, ParameterType::Int}};
}

} // namespace recorder
