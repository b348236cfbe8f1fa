#pragma once
// The sound device checks run before a recording with the automatic audio
// set-up: can anything record at all, and does the sound output run at a
// rate the recording formats take. User-interface thread.

#include <optional>

namespace recorder::audio {

class HintsWindow;

// Highest output rate the formats other than MPEG-4 in AVI take.
inline constexpr int kMaxMixRate = 48000;
inline constexpr int kErrorRateTooHigh = 62;

// Opens the default source at 44.1 kHz stereo 16-bit and closes it again;
// 1 when that worked. Before Windows 6 a failure is reported.
int waveInCheck();

// What the mix-format check does with the output's rate.
enum class MixRateAction {
    Pass, // go on
    Ask,  // error 62: ask whether to search another source
};
// The output's rate (none when the server could not be asked) and the
// recording format.
MixRateAction mixRateAction(std::optional<int> rate, int protocol);

// Reads the default output's rate into MixSampleRate and asks about one
// above 48000 Hz; 1 go on, 0 stop (after showing the audio hints in `hints`).
int mixFormatCheck(HintsWindow& hints);

// Both checks, in order; the first's result is only traced.
struct DeviceCheckResult {
    bool ok = true;
    int mixRate = 0; // Hz; 0 when not known
};
DeviceCheckResult runDeviceChecks(HintsWindow& hints);

// The texts the recording control shows when the checks fail.
inline constexpr char kRateRefused[] = "Setup your audio sample rate to 41100 or 48000";
inline constexpr char kAudioError[] = "Audio recording error. See Audio Troubleshoot in Settings.";

} // namespace recorder::audio
