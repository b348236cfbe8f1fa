/*
 * Carries out a format choice on the settings record and returns what the dialog's format list,
 * bit-rate lists and frame rate should show next.
 */
#include "recorder/panel/formatchange.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"
#include "recorder/panel/formatdefaults.h"

namespace recorder {

FormatChange changeFormat(SettingsStore& store, const QString& chosen, const FormatChangeEnv& env) {
    return changeFormat(store, FormatEntry{chosen, protocolForFormat(chosen)}, env);
}

FormatChange changeFormat(SettingsStore& store, const FormatEntry& chosen,
                          const FormatChangeEnv& env) {
    Settings& s = store.record;
    FormatChange change;
    // The universal audio driver records MPEG-2 only.
    change.format = s.AudioGopher ? QStringLiteral("MPEG-2") : chosen.name;
    change.protocol = s.AudioGopher ? 0 : chosen.protocol;
    // Taken before Protocol is overwritten so the change test at the end can see it.
    const int previous = s.Protocol;

    if (change.protocol == 4 && !s.Mpeg4) {
        // The MPEG-4 encoder comes with the installed media packages; setting
        // it up is marking it as there.
        platform::messageBox(QStringLiteral("Click OK to install the MPEG-4 codec"));
        s.Mpeg4 = 1;
        store.saveSettings();
    }
    s.Protocol = change.protocol;
    if (change.protocol == 6)
        s.VideoCodec = change.format;
    change.lists = formatLists(change.protocol);
    change.frameRate = change.lists.frameRate;
    if (change.frameRate)
        s.FrameRate = *change.frameRate;

    store.DvdActive = change.protocol == 2;
    if (change.protocol == 2) {
        if (env.dvdOptions)
            env.dvdOptions();
        // The DVD lists carry no frame rate, so the frame rate held in the settings after the DVD
        // options dialog is reported instead.
        change.frameRate = s.FrameRate;
    }

    // Defaults is only set here, never cleared, so a stored 1 keeps applying the defaults even
    // when the format stays the same.
    if (change.protocol != previous)
        s.Defaults = 1;
    if (!s.AudioGopher && env.videoOptions)
        env.videoOptions();
    if (s.Defaults)
        applyFormatDefaults(store);
    return change;
}

} // namespace recorder
