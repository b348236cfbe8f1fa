#pragma once
// Ready-made combinations of format, bit rates and frame rate for typical
// jobs, in two lists (fast and slow computers), and the full-screen capture
// region. Plain logic; user-interface thread (it changes and saves the
// settings record).

#include "recorder/panel/formatdefaults.h"
#include "recorder/region/screensetup.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace recorder {

class SettingsStore;

// The two lists of the recommended-settings dialog, by control id.
enum class PresetList { DualCore = 1098, SingleCore = 1196 };

QStringList presetEntries(PresetList list);

struct Preset {
    int number; // 1 to 12
    int protocol;
    int videoBitrate; // kbit/s
    int audioBitrate; // kbit/s
    float frameRate;  // for the DVD preset: the NTSC rate (PAL gives 25)
    bool fullScreen;  // the full-screen webinar presets
    bool dvd;         // asks the DVD options first
};

// The preset an entry of `list` selects: the first whose text is found in the
// entry (case-sensitive), in table order; nullopt when none matches.
std::optional<Preset> presetFor(PresetList list, const QString& entry);

// Sets Resize (on only for the DVD preset), Defaults, Protocol, the enhanced
// set-up, preview, then the bit rates and frame rate, and saves. Returns 1.
int applyPreset(SettingsStore& store, int preset, int videoBitrate, int audioBitrate,
                float frameRate);

// Makes the capture rectangle the whole desktop (one monitor or the basic
// set-up) or the monitor `Monitor` names, saves, reports "SetRegion: Full
// Screen" through `status`, then moves a rectangle that starts at 0 one
// pixel in (in memory only).
void setFullScreenRegion(SettingsStore& store, const ScreenSetup& screen,
                         const std::function<void(const QString&)>& status);

// What OK of the recommended-settings dialog needs from its windows.
struct RecommendedSettingsEnv {
    ScreenSetup screen;
    // The DVD options dialog; nullopt when it was cancelled. It stores its
    // choice itself.
    std::function<std::optional<DvdFlags>()> askDvdOptions;
    // The monitor selection dialog (sets `Monitor`).
    std::function<void()> askMonitor;
    std::function<void(const QString&)> status;
};

// OK with the selected entries of the two lists (empty: none selected).
// Returns false when neither list has a selection (the dialog stays open).
bool acceptRecommendedSettings(SettingsStore& store, const QString& dualCoreEntry,
                               const QString& singleCoreEntry, const RecommendedSettingsEnv& env);

} // namespace recorder
