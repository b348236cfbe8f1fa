#pragma once
// The video set-up that goes with an output format: enhanced or basic set-up,
// preview, the DVD flags and resizing, applied when the format changes while
// `Defaults` is set; and the output size suggested for MP4 recordings.
// Plain logic; user-interface thread (it changes the settings record).

#include <QString>

#include <optional>

namespace recorder {

class SettingsStore;

// The six DVD flags, kept in the bits of `DvdMode`.
struct DvdFlags {
    bool output = false;
    bool ntsc = false;
    bool pal = false;
    bool aspect11 = false;
    bool aspect43 = false;
    bool aspect169 = false;

    static DvdFlags fromMode(int mode);
    int mode() const;
    bool operator==(const DvdFlags&) const = default;
};

// The format's default video settings for the store's `Protocol`. With the
// universal audio driver the defaults are cleared whatever the format; with
// `Defaults` clear nothing changes. The recording's preview follows
// `VideoPreview`, so that is what "preview on/off" sets. Nothing is saved.
void applyFormatDefaults(SettingsStore& store);

// "480xH" for a capture area of width x height, H fitting the area's shape
// (at most 320, last digit made 0); nullopt when there is nothing to suggest.
std::optional<QString> suggestMp4Size(int width, int height);

// The line the video capture options dialog shows with the suggestion.
QString mp4SizeHint(const QString& suggestion);

} // namespace recorder
