#pragma once
// Windows Media profiles: the XML description of the streams an ASF file
// carries (codec, bit rate, frame size and rate, audio format), loaded by the
// profile manager and handed to the ASF writer.

#include "platform/media/hresult.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::wmformat {

using media::HRESULT;

// The status of a profile that cannot be used.
inline constexpr HRESULT NS_E_INVALID_PROFILE = media::hr(0xC00D0BC6);
// The status of a profile file that is not a disk file.
inline constexpr HRESULT NS_E_NOT_A_DISK_FILE = media::hr(0xC00D001C);

struct WmVideoStream {
    int streamNumber = 0;
    std::int64_t bitrate = 0; // bits/s
    int bufferWindow = 0;     // ms, -1: the writer's choice
    QString subtype;          // media subtype identifier
    QString fourcc;           // compression code, e.g. "WMV3"
    int width = 0;
    int height = 0;
    std::int64_t avgTimePerFrame = 0;    // 100 ns units
    int quality = 0;                     // 0 .. 100
    std::int64_t maxKeyFrameSpacing = 0; // 100 ns units
    double framesPerSecond() const {
        return avgTimePerFrame > 0 ? 10000000.0 / double(avgTimePerFrame) : 0.0;
    }
};

struct WmAudioStream {
    int streamNumber = 0;
    std::int64_t bitrate = 0; // bits/s
    int formatTag = 0;        // 353: Windows Media Audio
    int channels = 0;
    int samplesPerSec = 0;
    int avgBytesPerSec = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    QString codecData;
};

struct WmProfile {
    int version = 0;
    QString name;
    QString description;
    std::optional<WmVideoStream> video;
    std::optional<WmAudioStream> audio;
};

// The profile manager: turns profile XML into a profile object.
class WmProfileManager {
public:
    // Parses `xml`; on failure returns NS_E_INVALID_PROFILE and leaves
    // `profile` empty, with the reason in `error` when given.
    HRESULT LoadProfileByData(const QString& xml, std::shared_ptr<const WmProfile>& profile,
                              QString* error = nullptr) const;
};

// A stand-alone writer object: accepts a profile and an output file, as a
// check that both are usable; it writes nothing.
class WmWriter {
public:
    HRESULT SetProfile(const std::shared_ptr<const WmProfile>& profile);
    HRESULT SetOutputFilename(const QString& fileName);

private:
    std::shared_ptr<const WmProfile> profile_;
};

} // namespace platform::wmformat
