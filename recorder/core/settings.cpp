#include "recorder/core/settings.h"

namespace recorder {

using T = SettingType;
using S = Settings;

// File order. The search on load tries the keys in exactly this order.
const std::array<SettingKey, kSettingKeyCount> kSettingKeys = {{
    {"Recording Folder: ", T::Text, 999, &S::RecordingFolder, ""},
    {"Protocol: ", T::Int, 0, &S::Protocol, "1"},
    {"Video Codec: ", T::Text, 99, &S::VideoCodec, ""},
    {"Video Bitrate: ", T::Int, 0, &S::VideoBitrate, "3000"},
    {"Audio Bitrate: ", T::Int, 0, &S::AudioBitrate, "128"},
    {"Frame Rate: ", T::Real, 0, &S::FrameRate, "25.00"},
    {"Audio Source: ", T::Text, 199, &S::AudioSource, ""},
    {"Audio Input: ", T::Text, 199, &S::AudioInput, ""},
    {"Audio Output: ", T::Text, 199, &S::AudioOutput, ""},
    {"Max File Size: ", T::Int, 0, &S::MaxFileSize, "0"},
    {"Max File Time: ", T::Int, 0, &S::MaxFileTime, "7200"},
    {"Audio Test Done: ", T::Int, 0, &S::AudioTestDone, "0"},
    {"Hide: ", T::Int, 0, &S::Hide, "0"},
    {"Audio Only: ", T::Int, 0, &S::AudioOnly, "0"},
    {"Video Only: ", T::Int, 0, &S::VideoOnly, "0"},
    {"Video Accel: ", T::Int, 0, &S::VideoAccel, "1"},
    {"OnTop: ", T::Int, 0, &S::OnTop, "1"},
    {"Message: ", T::Int, 0, &S::Message, "0"},
    {"ShowStart: ", T::Int, 0, &S::ShowStart, "1"},
    {"BasicTheme: ", T::Int, 0, &S::BasicTheme, "2"},
    {"AutoMark: ", T::Int, 0, &S::AutoMark, "1"},
    {"Audio_Gopher: ", T::Int, 0, &S::AudioGopher, "0"},
    {"AutoWnd: ", T::Int, 0, &S::AutoWnd, "1"},
    {"Delay: ", T::Int, 0, &S::Delay, "0"},
    {"Spekto: ", T::Int, 0, &S::Spekto, "2"},
    {"SetTopWindow: ", T::Int, 0, &S::SetTopWindow, "1"},
    {"xTop: ", T::Int, 0, &S::xTop, "300"},
    {"yTop: ", T::Int, 0, &S::yTop, "300"},
    {"xBottom: ", T::Int, 0, &S::xBottom, "800"},
    {"yBottom: ", T::Int, 0, &S::yBottom, "600"},
    {"Video Preview: ", T::Int, 0, &S::VideoPreview, "1"},
    {"Defaults: ", T::Int, 0, &S::Defaults, "1"},
    {"Screen: ", T::Int, 0, &S::Screen, "0"},
    {"vSize: ", T::Text, 99, &S::vSize, "720x480"},
    {"Resize: ", T::Int, 0, &S::Resize, "0"},
    {"Dual Audio: ", T::Int, 0, &S::DualAudio, "0"},
    {"MPEG-4: ", T::Int, 0, &S::Mpeg4, "0"},
    {"DVD_Mode: ", T::Int, 0, &S::DvdMode, "35"},
    {"Fullscreen: ", T::Int, 0, &S::Fullscreen, "0"},
    {"Bitcount: ", T::Int, 0, &S::Bitcount, "32"},
    {"Scheduler: ", T::Int, 0, &S::Scheduler, "0"},
    {"MakeDVD: ", T::Int, 0, &S::MakeDVD, "0"},
    {"Filters: ", T::Int, 0, &S::Filters, "2"},
    {"Cursor: ", T::Int, 0, &S::Cursor, "0"},
    {"Install: ", T::Int, 0, &S::Install, "0"},
    {"User: ", T::Int, 0, &S::User, "0"},
    {"Monitor: ", T::Int, 0, &S::Monitor, "1"},
    {"KeepAlive: ", T::Int, 0, &S::KeepAlive, "0"},
    {"CloseBr: ", T::Int, 0, &S::CloseBr, nullptr},
    {"HideWindow: ", T::Int, 0, &S::HideWindow, nullptr},
    {"ShowInfo: ", T::Int, 0, &S::ShowInfo, nullptr},
    {"ShowMsg: ", T::Int, 0, &S::ShowMsg, nullptr},
}};

} // namespace recorder
