#pragma once
// The recorder's settings record: one field per key of Settings.ini, in file
// order, with the value a field has when no line carries its key.

#include "recorder/core/screenrect.h"

#include <QString>

#include <array>
#include <variant>

namespace recorder {

struct Settings {
    QString RecordingFolder; // where recordings are written
    int Protocol = 1;        // output format (0 MPEG-2 ... 8 MP4)
    QString VideoCodec;      // installed codec chosen as format
    int VideoBitrate = 0;    // kbit/s
    int AudioBitrate = 0;    // kbit/s
    float FrameRate = 0;     // frames/s, made 25 at load when 0
    QString AudioSource;     // friendly name of the audio capture source
    QString AudioInput;      // input line of that source
    QString AudioOutput;     // output pin or render device name
    int MaxFileSize = 0;     // MB; 0 = unlimited
    int MaxFileTime = 0;     // seconds; 0 = unlimited
    int AudioTestDone = 0;   // kept and written back
    int Hide = 0;            // panel while recording: 0 stays, 1 hidden, 2 minimised
    int AudioOnly = 0;       // record sound without video
    int VideoOnly = 0;       // record video without sound
    int VideoAccel = 0;      // bit 0 player acceleration off, bit 1 display acceleration off
    int OnTop = 0;           // keep the panel above other windows
    int Message = 0;         // bit 0: detection-mode dialog at start
    int ShowStart = 0;       // welcome dialog at start
    int BasicTheme = 0;      // 0 no change, 1 basic theme, 2 at every start
    int AutoMark = 0;        // 1 automatic detection, 0 manual markers
    int AudioGopher = 0;     // the universal audio driver records the sound
    int AutoWnd = 0;         // rectangle taken from a picked window
    int Delay = 0;           // ms, delay of the universal audio driver's sound
    int Spekto = 0;          // 0 manual, 1 automatic (loopback), 2 automatic pending
    int SetTopWindow = 0;    // keep the panel visible beside the capture area
    int xTop = 0;            // capture rectangle, desktop pixels
    int yTop = 0;
    int xBottom = 0;
    int yBottom = 0;
    int VideoPreview = 0; // preview window while recording
    int Defaults = 0;     // use the format's default video settings
    int Screen = 0;       // video set-up: 1 basic, 0 enhanced
    QString vSize;        // output size "WxH"
    int Resize = 0;       // scale the recording to vSize
    int DualAudio = 0;    // speaker and microphone together
    int Mpeg4 = 0;        // the MPEG-4 codec has been installed
    int DvdMode = 0;      // bits: DVD, NTSC, PAL, 1:1, 4:3, 16:9
    int Fullscreen = 0;   // 0 region, 1 primary desktop, 2 second monitor
    int Bitcount = 0;     // 24 or 32
    int Scheduler = 0;    // open the scheduler at start
    int MakeDVD = 0;      // make DVD folders after a DVD recording
    int Filters = 0;      // kept and written back
    int Cursor = 0;       // draw the pointer into the video
    int Install = 0;      // first-run set-up done
    int User = 0;         // always written 0, never read
    int Monitor = 0;      // monitor holding the capture area (1 or 2)
    int KeepAlive = 0;    // keep the computer awake while recording
    int CloseBr = 1;      // close the companion browser after a timed recording
    int HideWindow = 0;   // background mode
    int ShowInfo = 0;     // background-mode hint dismissed for good
    int ShowMsg = 0;      // bit 0: "continue recording" prompt
};

// The capture area the settings keep, as a rectangle, and back.
inline ScreenRect captureRectOf(const Settings& s) {
    return {s.xTop, s.yTop, s.xBottom, s.yBottom};
}
inline void setCaptureRect(Settings& s, const ScreenRect& r) {
    s.xTop = r.left;
    s.yTop = r.top;
    s.xBottom = r.right;
    s.yBottom = r.bottom;
}

enum class SettingType { Int, Text, Real };

using SettingField = std::variant<int Settings::*, QString Settings::*, float Settings::*>;

struct SettingKey {
    const char* key; // exact key text, e.g. "Max File Time: "
    SettingType type;
    int limit; // text: most characters kept; otherwise 0
    SettingField field;
    const char* newFileValue; // value in the first-run template; nullptr: absent
};

inline constexpr int kSettingKeyCount = 52;
extern const std::array<SettingKey, kSettingKeyCount> kSettingKeys;

// Texts of the file layout.
inline constexpr char kSettingsHeader[] =
    "Pellora Video Capture Settings -- Do not delete or alter";
inline constexpr char kSettingsRule[] = "*****************************************************";
inline constexpr char kSettingsNotice[] =
    "Pellora Video Capture by Norwend. This file is rewritten by the program.";

} // namespace recorder
