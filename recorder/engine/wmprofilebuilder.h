#pragma once
// Windows Media profiles for the recordings: one of three templates is filled
// with the current values, written to "KemoProf.prx" in the data folder as
// 20000 bytes of UTF-16LE text, and loaded through the profile manager for the
// ASF writer. Use from the user-interface thread.

#include "platform/wmformat/profile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace recorder {

using platform::wmformat::HRESULT;
using platform::wmformat::WmProfile;

struct WmvCodec {
    const char* fourcc;
    const char* subtype;
};
inline constexpr std::array<WmvCodec, 5> kWmvCodecs = {{
    {"WMV3", "{33564D57-0000-0010-8000-00AA00389B71}"},
    {"MP4S", "{5334504D-0000-0010-8000-00AA00389B71}"},
    {"WVC1", "{31435657-0000-0010-8000-00AA00389B71}"},
    {"WMV2", "{32564D57-0000-0010-8000-00AA00389B71}"},
    {"WMV1", "{31564D57-0000-0010-8000-00AA00389B71}"},
}};

// One row of the audio stream table, keyed by kbit/s.
struct WmAudioRow {
    int kbps;
    int bitrate;
    int lsamplesize;
    int nAvgBytesPerSec;
    int nBlockAlign;
    const char* codecdata;
};
inline constexpr std::array<WmAudioRow, 6> kWmAudioRows = {{
    {32, 31960, 742, 3995, 742, "008800001F0000000000"},
    {64, 64040, 1487, 8005, 1487, "008800000F0000000000"},
    {96, 96024, 4459, 12003, 4459, "008800000F0000000000"},
    {128, 128016, 5945, 16002, 5945, "008800000F0000000000"},
    {192, 192016, 8917, 24002, 8917, "008800000F0000000000"},
    {256, 256032, 5945, 32004, 5945, "008800000F0000000000"},
}};

class WmProfileBuilder {
public:
    static constexpr int kProfileChars = 10000; // ProfileText, in UTF-16 units
    static constexpr char kProfileFileName[] = "KemoProf.prx";

    QString DataFolder;    // where the profile file is written
    int WmvCodecIndex = 0; // set by the dispatcher
    QStringList Messages;  // what went wrong, in order, for the user; the caller shows them
    QString ProfileText;   // the last formatted template
    std::shared_ptr<const WmProfile> CurrentProfile; // the last loaded profile

    // 1 written, 0 not (bad arguments: no file, no message; a file that
    // cannot be written: its message in Messages).
    int writeVideoProfile(int width, int height, int videoKbps, int framesPerSecond);
    int writeAudioProfile(int audioKbps);
    int writeAudioVideoProfile(int width, int height, int videoKbps, int audioKbps,
                               int framesPerSecond);

    // Loads a profile file into CurrentProfile; the status.
    HRESULT loadProfileFile(const QString& path);

    // "<DataFolder>/KemoProf.prx"
    QString profilePath() const;

    static const WmAudioRow* audioRow(int kbps);
    // The video a profile can describe: a size, 32 to 6000 kbit/s, 5 to 30
    // frames per second.
    static bool videoArgumentsValid(int width, int height, int videoKbps, int fps);

private:
    int writeFile(const QString& cannotCreateMessage);
};

} // namespace recorder
