#pragma once
// The programs and filters the recorder relies on but does not contain: what
// it passes them, how it finds them again and what it expects of them. Every
// caller takes names, arguments and titles from here.

#include <array>
#include <string_view>

namespace recorder {

enum class OutsideProgramId {
    CaptureProcess, // external capture process
    ScreenRestorer,
    AudioDriver, // universal audio driver
    LevelMeter,
    Silence,
    SpeakerTest,
    MpegPlayer,
    RegisterFilters,
    UnregisterFilters,
    Scheduler,
    ThemeSwitcher,
    Browser,
    Ffmpeg,
    DvdAuthor,
};

enum class StartWindow { Normal, Minimized, Hidden };

struct OutsideProgram {
    OutsideProgramId id;
    std::string_view file;      // in the program folder, as the recorder names it
    std::string_view arguments; // argument pattern (printf-style where it has values)
    StartWindow window;
    std::string_view title; // the window title it is found by; empty: none
};

inline constexpr std::array<OutsideProgram, 14> kOutsidePrograms = {{
    {OutsideProgramId::CaptureProcess, "PLQapx", "", StartWindow::Hidden, "ScreenCap"},
    {OutsideProgramId::ScreenRestorer, "Rekovo", " -w \"%s\" -f \"%s\" -p tarvo -d 0",
     StartWindow::Normal, "ScrRestore"},
    {OutsideProgramId::AudioDriver, "Sonvex", "", StartWindow::Normal, "USonvex"},
    {OutsideProgramId::LevelMeter, "Tuldra", " mini_wnd", StartWindow::Normal, "Tuldra"},
    {OutsideProgramId::Silence, "Hushel", "", StartWindow::Hidden, "Silence"},
    {OutsideProgramId::SpeakerTest, "Spekto", " -test", StartWindow::Normal, ""},
    {OutsideProgramId::MpegPlayer, "Mivo", "\"%s\"", StartWindow::Normal, ""},
    {OutsideProgramId::RegisterFilters, "registerw", "", StartWindow::Hidden, ""},
    {OutsideProgramId::UnregisterFilters, "registeru", "", StartWindow::Normal, ""},
    {OutsideProgramId::Scheduler, "schedule", "", StartWindow::Minimized, "Scheduler"},
    {OutsideProgramId::ThemeSwitcher, "tembas", "", StartWindow::Hidden, "Sembal"},
    {OutsideProgramId::Browser, "iexplore", "", StartWindow::Normal, ""},
    {OutsideProgramId::Ffmpeg, "ffmpeg", "", StartWindow::Hidden, ""},
    {OutsideProgramId::DvdAuthor, "DA/dvdauthor", "", StartWindow::Hidden, ""},
}};

constexpr const OutsideProgram& outsideProgram(OutsideProgramId id) {
    for (const OutsideProgram& p : kOutsidePrograms)
        if (p.id == id)
            return p;
    return kOutsidePrograms[0];
}

// Window titles of the recorder's own windows and of its peers.
namespace titles {
inline constexpr std::string_view kFrame = "Pellora Video";
inline constexpr std::string_view kPanel = "Tarvo";
inline constexpr std::string_view kAudioTest = "Pellora Video - Audio Test";
inline constexpr std::string_view kHints = "Pellora Video - Hints";
inline constexpr std::string_view kScheduler = "Scheduler";
inline constexpr std::string_view kThemeSwitcher = "Sembal";
inline constexpr std::string_view kLauncher = "TRV";
inline constexpr std::string_view kCaptureProcess = "ScreenCap";
inline constexpr std::string_view kScreenRestorer = "ScrRestore";
inline constexpr std::string_view kLevelMeter = "Tuldra";
inline constexpr std::string_view kAudioDriver = "USonvex";
inline constexpr std::string_view kSilence = "Silence";
} // namespace titles

// Filters looked up by name or class, with the pins the recorder uses.
enum class FilterLookup {
    VideoInputCategory,
    AudioInputCategory,
    LegacyCategory,
    VideoCompressorCategory,
    ClassId
};

struct OutsideFilter {
    std::string_view name;
    FilterLookup lookup;
    std::string_view pins; // the pin names used, separated by '|'
};

inline constexpr std::array<OutsideFilter, 21> kOutsideFilters = {{
    {"UScreenCapture", FilterLookup::VideoInputCategory, "Capture"},
    {"ScrCap BCK", FilterLookup::ClassId, "Output"},
    {"VarAru5 Filter", FilterLookup::ClassId, "Out"},
    {"PushSource Audio Orv", FilterLookup::LegacyCategory, "Out"},
    {"MainConcept MPEG-2 Video Encoder", FilterLookup::LegacyCategory, "Input|Output"},
    {"MainConcept Layer II Audio Encoder", FilterLookup::LegacyCategory, "XForm In|XForm Out"},
    {"MainConcept MPEG Multiplexer", FilterLookup::LegacyCategory, "Input0|Input1|Input2|Out"},
    {"MainConcept Sink Filter", FilterLookup::LegacyCategory, "Input"},
    {"MainConcept ImageScaler", FilterLookup::LegacyCategory, "Input Video Pin|Output Video Pin"},
    {"MainConcept InfTee Filter", FilterLookup::LegacyCategory, "Input|Output1|Output2"},
    {"MainConcept Color Space Converter", FilterLookup::LegacyCategory, "Video In|Video Out"},
    {"MP4 Writer", FilterLookup::ClassId, "Video|Audio"},
    {"ZovOve", FilterLookup::LegacyCategory, "Output"},
    {"AVI Mux", FilterLookup::LegacyCategory, "Input 01|Input 02|AVI Out"},
    {"File writer", FilterLookup::LegacyCategory, "Input"},
    {"Video Renderer", FilterLookup::LegacyCategory, "VMR Input0"},
    {"SampleGrabber", FilterLookup::LegacyCategory, "Input|Output"},
    {"WAV Dest", FilterLookup::LegacyCategory, "In"},
    {"ACM Wrapper", FilterLookup::LegacyCategory, "Input|Output"},
    {"Microsoft MPEG-4 Video Codec V3", FilterLookup::VideoCompressorCategory, "Input|Output"},
    {"Windows Media writer", FilterLookup::ClassId, "Video Input 01|Audio Input 01"},
}};

} // namespace recorder
