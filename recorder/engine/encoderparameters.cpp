#include "recorder/engine/encoderparameters.h"

#include "recorder/core/formats.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/dvdoptions.h"

namespace recorder {

ParameterList mpegSinkParameters() {
    return {{params::kSinkMode, 1, ParameterType::AsRead}};
}

ParameterList mpegMuxParameters() {
    const int mode = settingsStore().DvdActive ? dvdValues().DvdMuxMode : 1;
    return {{params::kMuxMode, mode, ParameterType::AsRead}};
}

ParameterList scalerParameters() {
    const SettingsStore& s = settingsStore();
    return {{params::kScalerActive, s.ResizeActive ? 1 : 0, ParameterType::UInt},
            {params::kScalerWidth, s.ResizeWidth, ParameterType::AsRead},
            {params::kScalerHeight, s.ResizeHeight, ParameterType::AsRead}};
}

ParameterList mpeg2VideoEncoderParameters() {
    const SettingsStore& s = settingsStore();
    DvdValues& dvd = dvdValues();
    const bool dvdActive = s.DvdActive;
    std::int64_t rate = dvdActive ? std::int64_t(dvd.DvdVideoBitrate) * 1000
                                  : std::int64_t(s.record.VideoBitrate) * 1000;
    if (!dvdActive && isFormat(s.record.Protocol, Format::Mpeg2ForMp4))
        rate *= 2;
    const auto r =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(rate, 0, INT32_MAX - 1000000));
    const bool ntsc = (s.record.DvdMode & kDvdModeNtsc) != 0;
    const bool pal = (s.record.DvdMode & kDvdModePal) != 0;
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

ParameterList mpegAudioEncoderParameters() {
    const int index = layer2BitrateIndex(settingsStore().record.AudioBitrate);
    if (index < 0)
        return {};
    return {{params::kAudioRateIndex, index, ParameterType::Int}};
}

} // namespace recorder
