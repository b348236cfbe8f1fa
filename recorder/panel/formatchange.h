#pragma once
// A format chosen in the settings dialog's format list: the format the
// universal audio driver allows, the MPEG-4 codec set-up, the DVD options,
// the video capture options and the format's defaults, in that order. Plain
// logic; the dialogs it opens come in as functions. User-interface thread.

#include "recorder/panel/formatchoice.h"

#include <QString>

#include <functional>

namespace recorder {

class SettingsStore;

struct FormatChangeEnv {
    std::function<void()> dvdOptions;   // the DVD options dialog (stores its choice)
    std::function<void()> videoOptions; // the video capture options dialog
};

struct FormatChange {
    QString format;                 // what the format list shows now
    int protocol = 0;               // the new `Protocol`
    FormatLists lists;              // the bit-rate lists and their selections
    std::optional<float> frameRate; // the frame rate to show; nullopt: unchanged
};

// `chosen` is an entry of the format list; a text alone stands for the
// format of that name (an installed codec's name for any other text).
FormatChange changeFormat(SettingsStore& store, const FormatEntry& chosen,
                          const FormatChangeEnv& env);
FormatChange changeFormat(SettingsStore& store, const QString& chosen, const FormatChangeEnv& env);

} // namespace recorder
