/*
 * Finds the DVD video rate by stepping down from 8000 by 100 until the estimated size of
 * MaxFileTime seconds fits, never going below 100. The result stays in a single function-local
 * static that lasts for the whole run and is read by the recordings and the status. The user is
 * asked once per call when the rate falls under 2000, unless the call is quiet.
 */
#include "recorder/control/dvdbitrate.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"

namespace recorder {

DvdValues& dvdValues() {
    static DvdValues values;
    return values;
}

int ComputeDvdVideoBitrate(bool quiet) {
    const SettingsStore& store = settingsStore();
    DvdValues& dvd = dvdValues();
    // Returns without touching the stored rate.
    if (!store.DvdActive)
        return 1;
    const long long seconds = store.record.MaxFileTime;
    if (seconds == 0)
        return 0;
    // Estimated size in kilobytes, sound included, against about 4.1 million.
    auto tooBig = [&](int rate) { return (rate + 1500LL) * seconds / 8 >= 4100000; };
    // Example for 3600 seconds: 8000 gives 9500*3600/8 = 4,275,000, which is too big; the loop
    // stops at 7600, where 9100*450 = 4,095,000.
    dvd.DvdVideoBitrate = 8000;
    bool asked = quiet;
    while (tooBig(dvd.DvdVideoBitrate)) {
        dvd.DvdVideoBitrate -= 100;
        // Example for 10800 seconds: the question shows 1900, and a Yes lets the loop go on until
        // it stops at 1500.
        if (dvd.DvdVideoBitrate < 2000 && !asked) {
            asked = true;
            const int answer = platform::messageBox(
                QStringLiteral(
                    "The bitrate necessary to produce a DVD size smaller than 4 GB is too "
                    "low (%1 kbps). This may result in decresed video quality. Check the "
                    "specified Recording Time.\n\nContinue ?")
                    .arg(dvd.DvdVideoBitrate),
                platform::MB_YESNO);
            // After a No the rate stays at the value just shown.
            if (answer == platform::IDNO)
                return 0;
        }
        // A very long limit would take the rate below zero; nothing gets smaller than 100.
        if (dvd.DvdVideoBitrate <= 100)
            break;
    }
    // Also returned when the loop stopped at 100 without fitting.
    return 1;
}

} // namespace recorder
