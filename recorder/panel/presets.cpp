/*
 * Holds a table of twelve presets in two lists and turns a selected dialog entry into stored
 * settings. presetEntries builds the entry texts, and presetFor finds the first table row whose
 * match text occurs in an entry. applyPreset writes that row's protocol and the given rates into
 * the settings record and saves. acceptRecommendedSettings runs these for the dialog's OK, asking
 * for DVD options and a monitor where needed and finishing full-screen presets with
 * setFullScreenRegion.
 */
#include "recorder/panel/presets.h"

#include "recorder/core/formats.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/capturerect.h"
#include "recorder/panel/formatchoice.h"

namespace recorder {
namespace {

// One table row: the list it belongs to, a substring looked for in the entry text, and the values
// applied.
struct PresetRow {
    PresetList list;
    const char* match;
    bool mp4; // listed only when the build offers the second MP4 encoder
    Preset preset;
};

// Match texts are substrings of the entries, e.g. "Movies, HD videos, Power Point, web videos
// (MPEG-2)" selects preset 1 and "DVD videos (VOB)" preset 5. Values follow Preset's field order:
// number, protocol, video and audio kbit/s, frame rate, full screen, DVD.
const PresetRow kPresets[] = {
    {PresetList::DualCore, "web videos (MPEG-2)", false, {1, 0, 8000, 192, 25, false, false}},
    {PresetList::DualCore,
     "Full Screen webinars (MPEG-2)",
     false,
     {2, 0, 12000, 192, 25, true, false}},
    {PresetList::DualCore, "Full Screen webinars (WMV)", false, {3, 1, 3000, 128, 25, true, false}},
    {PresetList::DualCore, "web videos (WMV)", false, {4, 1, 3000, 192, 25, false, false}},
    {PresetList::DualCore, "DVD", false, {5, 2, 5000, 256, 29.97f, false, true}},
    {PresetList::DualCore, "MP4", true, {6, 8, 3000, 128, 25, false, false}},
    {PresetList::DualCore, "Small File Size (WMV)", false, {7, 1, 700, 128, 20, false, false}},
    {PresetList::DualCore, "AVI", false, {8, 4, 0, 0, 20, false, false}},
    {PresetList::SingleCore, "Videos", false, {9, 0, 4000, 128, 15, false, false}},
    {PresetList::SingleCore, "MP4", true, {10, 8, 3000, 128, 15, false, false}},
    {PresetList::SingleCore, "Small File", false, {11, 1, 700, 96, 15, false, false}},
    {PresetList::SingleCore, "AVI", false, {12, 4, 0, 0, 10, false, false}},
};

// The same text is the MP4 entry in both lists; it contains "MP4", which is what the MP4 rows
// match.
const char kMp4Entry[] = "iPod,iPhone,Android,Apple,YouTube (MP4)";

} // namespace

QStringList presetEntries(PresetList list) {
    QStringList entries;
    // The dual-core list has seven entries, eight with the MP4 one; the other list has three, or
    // four.
    if (list == PresetList::DualCore) {
        entries << QStringLiteral("Movies, HD videos, Power Point, web videos (MPEG-2)")
                << QStringLiteral("Full Screen webinars (MPEG-2)")
                << QStringLiteral("Full Screen webinars (WMV)")
                << QStringLiteral("Movies, webinars, web videos (WMV)")
                << QStringLiteral("DVD videos (VOB)");
        if (Mp4Variant != 0)
            entries << QLatin1String(kMp4Entry);
        entries << QStringLiteral("Small File Size (WMV)") << QStringLiteral("AVI files (AVI)");
    } else {
        entries << QStringLiteral("Videos (MPEG-2)");
        if (Mp4Variant != 0)
            entries << QLatin1String(kMp4Entry);
        entries << QStringLiteral("Small File Size (WMV)") << QStringLiteral("AVI files (AVI)");
    }
    return entries;
}

std::optional<Preset> presetFor(PresetList list, const QString& entry) {
    for (const PresetRow& row : kPresets) {
        // Rows of the other list are skipped, and the MP4 rows are skipped unless Mp4Variant is 2.
        if (row.list != list || (row.mp4 && Mp4Variant != 2))
            continue;
        if (entry.contains(QLatin1String(row.match), Qt::CaseSensitive))
            return row.preset;
    }
    return std::nullopt;
}

int applyPreset(SettingsStore& store, int preset, int videoBitrate, int audioBitrate,
                float frameRate) {
    Settings& s = store.record;
    // Preset 5 is the DVD preset, the only one that turns Resize on.
    const bool dvd = preset == 5;
    s.Resize = dvd ? 1 : 0;
    store.ResizeActive = dvd;
    s.Defaults = 1;
    // Scans every row; numbers are unique, so at most one row sets Protocol, and an unknown number
    // leaves the stored one.
    for (const PresetRow& row : kPresets)
        if (row.preset.number == preset)
            s.Protocol = row.preset.protocol;
    // Derived after Protocol so that DvdActive follows the new format.
    store.DvdActive = formatDescriptor(s.Protocol).dvd;
    s.Screen = 0;
    s.VideoPreview = 1;
    s.VideoBitrate = videoBitrate;
    s.AudioBitrate = audioBitrate;
    s.FrameRate = frameRate;
    store.saveSettings();
    return 1;
}

void setFullScreenRegion(SettingsStore& store, const ScreenSetup& screen,
                         const std::function<void(const QString&)>& status) {
    Settings& s = store.record;
    s.Fullscreen = 1;
    std::optional<ScreenRect> area;
    // A single monitor or a set Screen flag takes the whole desktop; otherwise Monitor 1 or 2
    // picks a monitor, and 2 also sets Fullscreen to 2. Any other Monitor value leaves the capture
    // rectangle as it was.
    if (screen.MonitorCount < 2 || s.Screen)
        area = screen.DesktopRect;
    else if (s.Monitor == 1)
        area = screen.PrimaryMonitorRect;
    else if (s.Monitor == 2) {
        area = screen.SecondMonitorRect;
        s.Fullscreen = 2;
    }
    if (area) {
        setCaptureRect(s, *area);
    }
    store.saveSettings();
    if (status)
        status(QStringLiteral("SetRegion: Full Screen"));
    // The save above happens before this shift, so the stored file keeps the unshifted rectangle.
    ScreenRect r = captureRectOf(s);
    zeroShift(r);
    setCaptureRect(s, r);
}

bool acceptRecommendedSettings(SettingsStore& store, const QString& dualCoreEntry,
                               const QString& singleCoreEntry, const RecommendedSettingsEnv& env) {
    Settings& s = store.record;
    // Cleared first so that only a full-screen preset turns it back on.
    s.Fullscreen = 0;
    if (!dualCoreEntry.isEmpty()) {
        if (const std::optional<Preset> p = presetFor(PresetList::DualCore, dualCoreEntry)) {
            if (p->dvd) {
                // A cancelled DVD dialog, or one choosing neither NTSC nor PAL, applies nothing,
                // yet OK still returns true.
                const std::optional<DvdFlags> dvd =
                    env.askDvdOptions ? env.askDvdOptions() : std::nullopt;
                if (dvd && dvd->ntsc)
                    applyPreset(store, p->number, p->videoBitrate, p->audioBitrate, 29.97f);
                else if (dvd && dvd->pal)
                    applyPreset(store, p->number, p->videoBitrate, p->audioBitrate, 25.0f);
            } else {
                applyPreset(store, p->number, p->videoBitrate, p->audioBitrate, p->frameRate);
            }
            if (p->fullScreen)
                s.Fullscreen = 1;
        }
        // applyPreset clears Screen, so after a matching preset the monitor question depends only
        // on there being more than one monitor.
        if (s.Fullscreen && env.screen.MonitorCount > 1 && s.Screen == 0 && env.askMonitor)
            env.askMonitor();
        if (s.Fullscreen) {
            // Full-screen presets record at 10 frames per second; the save inside
            // setFullScreenRegion stores this rate.
            s.FrameRate = 10;
            setFullScreenRegion(store, env.screen, env.status);
        }
        return true;
    }
    // A dual-core selection wins, and this list is read only when the other has none. An entry
    // matching no row still returns true with nothing changed.
    if (!singleCoreEntry.isEmpty()) {
        if (const std::optional<Preset> p = presetFor(PresetList::SingleCore, singleCoreEntry))
            applyPreset(store, p->number, p->videoBitrate, p->audioBitrate, p->frameRate);
        return true;
    }
    return false;
}

} // namespace recorder
