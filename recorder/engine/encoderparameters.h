#pragma once
// The parameter sets given to the MPEG filters: which parameter identifiers
// get which 32-bit values, in the order they are written, computed from the
// recording's values and the DVD values. Applying a set to a filter is the
// graph's job; these functions only say what to write.

#include "recorder/engine/dvdoptions.h"

#include <QVector>

#include <cstdint>

namespace recorder {

// How the written value is typed: as the filter returned it, or converted to
// a signed or unsigned integer first.
enum class ParameterType { AsRead, Int, UInt };

struct ParameterValue {
    const char* id; // "{XXXXXXXX-...}"
    std::int32_t value;
    ParameterType type;
};

using ParameterList = QVector<ParameterValue>;

// Identifiers.
namespace params {
inline constexpr char kSinkMode[] = "{4CA841F8-9677-4D23-B0BC-D033BB96D8A4}";
inline constexpr char kMuxMode[] = "{6E7564E3-05FA-417A-AA8E-50E474537EC3}";
inline constexpr char kScalerActive[] = "{A68F13F1-CC33-436A-BCBF-0A5C95EBE27F}";
inline constexpr char kScalerWidth[] = "{04B86B7E-C04B-448F-BFF5-2A50F1945ACD}";
inline constexpr char kScalerHeight[] = "{32A5E96D-2AC3-4D46-BF70-431BEE62DF35}";
inline constexpr char kVideoRateMode[] = "{CD701824-5F65-4520-8DB0-26548212808C}";
inline constexpr char kVideoMinRate[] = "{38A26DF5-D04E-4931-BBC2-19097F812069}";
inline constexpr char kVideoMaxRate[] = "{51EB9A74-B317-4FBB-832B-CA5C2DAA193F}";
inline constexpr char kVideoRate[] = "{BDD50372-38E2-4A26-BA15-482B70EE136C}";
inline constexpr char kVideoParam5[] = "{937DD7FB-8D25-4754-8B80-5B14E1F399E2}";
inline constexpr char kVideoParam6[] = "{C65C2BF0-9AAC-4A5C-B828-ACB5975C6308}";
inline constexpr char kVideoParam7[] = "{68AB7A6D-A427-467B-B39D-6651E50C22C4}";
inline constexpr char kVideoParam8[] = "{FDD66DC1-DB28-4DF9-ADE8-1FAD172FF045}";
inline constexpr char kVideoFormat[] = "{56D56480-BD09-4F97-A59F-525086A8A70B}";
inline constexpr char kTvStandard[] = "{E54F50CD-E336-4872-8710-34199CF72FFA}";
inline constexpr char kAspect[] = "{57B6D4ED-52D6-4099-9528-C10995465C00}";
inline constexpr char kAudioRateIndex[] = "{43662001-6552-4F28-81C7-4227048B0A41}";
} // namespace params

// What the parameter sets are computed from.
struct EncoderInputs {
    int protocol = 0;       // the output format's number
    int videoBitrate = 0;   // kbit/s
    int audioBitrate = 0;   // kbit/s
    int dvdMode = 0;        // the DVD_Mode bits
    bool dvdActive = false; // the DVD path is taken
    bool resizeActive = false;
    int resizeWidth = 0;
    int resizeHeight = 0;
    int dvdVideoBitrate = 0; // kbit/s for the DVD length
};

ParameterList mpegSinkParameters();
ParameterList mpegMuxParameters(const EncoderInputs& in, const DvdValues& dvd);
ParameterList scalerParameters(const EncoderInputs& in);
// Also recomputes the DVD values' DvdVideoFormat.
ParameterList mpeg2VideoEncoderParameters(const EncoderInputs& in, DvdValues& dvd);
// Empty when the audio bit rate has no Layer II index (the encoder keeps its own).
ParameterList mpegAudioEncoderParameters(const EncoderInputs& in);

// MPEG-1 Layer II bit-rate index of a rate in kbit/s; -1 when there is none.
int layer2BitrateIndex(int kbps);

} // namespace recorder
