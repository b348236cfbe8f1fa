/*
 * Converts the DVD flags to and from DvdMode bits and applies a format's default video settings;
 * it also derives the MP4 size hint from the capture area.
 */
#include "recorder/panel/formatdefaults.h"

#include "recorder/core/settingsstore.h"
#include "recorder/engine/dvdoptions.h"

#include <cmath>

namespace recorder {

DvdFlags DvdFlags::fromMode(int mode) {
    return {(mode & kDvdModeOutput) != 0,   (mode & kDvdModeNtsc) != 0,
            (mode & kDvdModePal) != 0,      (mode & kDvdModeAspect11) != 0,
            (mode & kDvdModeAspect43) != 0, (mode & kDvdModeAspect169) != 0};
}

// Only the six known bits survive a fromMode and mode round trip; any other bits of DvdMode are
// dropped.
int DvdFlags::mode() const {
    return (output ? kDvdModeOutput : 0) | (ntsc ? kDvdModeNtsc : 0) | (pal ? kDvdModePal : 0) |
           (aspect11 ? kDvdModeAspect11 : 0) | (aspect43 ? kDvdModeAspect43 : 0) |
           (aspect169 ? kDvdModeAspect169 : 0);
}

void applyFormatDefaults(SettingsStore& store) {
    Settings& s = store.record;
    // This branch runs even with Defaults clear and returns before Screen is reset.
    if (s.AudioGopher) {
        s.VideoPreview = 0;
        s.DvdMode = 0;
        s.Resize = 0;
        store.ResizeActive = false;
        return;
    }
    if (!s.Defaults)
        return;
    s.Screen = 0;
    switch (s.Protocol) {
    case 0:
        s.VideoPreview = 1;
        s.DvdMode = 0;
        break;
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
        s.VideoPreview = 1;
        s.DvdMode = 0;
        s.Resize = 0;
        store.ResizeActive = false;
        break;
    case 2: {
        const DvdFlags old = DvdFlags::fromMode(s.DvdMode);
        DvdFlags dvd;
        dvd.output = true;
        // The earlier TV standard is kept, NTSC winning when both bits were set and chosen when
        // neither was; the aspect always becomes 16:9 and the other aspect bits are dropped.
        if (old.ntsc)
            dvd.ntsc = true;
        else if (old.pal)
            dvd.pal = true;
        else
            dvd.ntsc = true;
        dvd.aspect169 = true;
        s.VideoPreview = 1;
        s.DvdMode = dvd.mode();
        s.Resize = 1;
        break;
    }
    // Uncompressed leaves VideoPreview as it was.
    case 5:
        s.DvdMode = 0;
        s.Resize = 0;
        store.ResizeActive = false;
        break;
    default:
        s.VideoPreview = 0;
        s.DvdMode = 0;
        s.Resize = 0;
        store.ResizeActive = false;
        break;
    }
}

// Example: 700x300 gives 480 / 2.333 = 205.7, printed as 206 and turned into "480x200"; 800x600
// gives 360, capped to "480x320". A zero width or height gives nullopt.
std::optional<QString> suggestMp4Size(int width, int height) {
    const double w = std::abs(width);
    const double h = std::abs(height);
    if (h <= 0 || !(w / h > 0))
        return std::nullopt;
    double suggested = 480.0 / (w / h);
    if (suggested > 320)
        suggested = 320;
    QString text = QString::asprintf("480x%.0f", suggested);
    if (text.size() < 3)
        return std::nullopt;
    // The last digit is replaced, not rounded: 206 and 209 both become 200.
    text[text.size() - 1] = u'0';
    return text;
}

QString mp4SizeHint(const QString& suggestion) {
    return QStringLiteral("iPhone/iPod, check the Resize box (suggested video size %1)")
        .arg(suggestion);
}

} // namespace recorder
