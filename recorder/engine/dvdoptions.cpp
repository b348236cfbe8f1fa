/*
 * Turns the DVD_Mode bits into the DVD values and the output frame, or returns the message that
 * names what the bits lack.
 */
#include "recorder/engine/dvdoptions.h"

namespace recorder {

QString ReadDvdOptions(int mode, DvdValues& dvd, DvdFrame& frame) {
    if (mode == 0)
        return QStringLiteral("DVD options are not specified...");
    frame.active = (mode & kDvdModeOutput) != 0;
    const bool ntsc = (mode & kDvdModeNtsc) != 0;
    const bool pal = (mode & kDvdModePal) != 0;
    // At this point frame.active is already set, but the DVD values are left untouched.
    if (!ntsc && !pal)
        return QStringLiteral("TV standard NTSC/PAL not specified...");
    dvd.DvdMuxMode = 7;
    // NTSC wins when both standard bits are set.
    dvd.DvdVideoFormat = frame.active ? (ntsc ? 4 : 3) : 0;
    frame.width = 720;
    if (ntsc) {
        dvd.DvdTvStandard = 2;
        frame.height = 480;
    } else {
        dvd.DvdTvStandard = 1;
        frame.height = 576;
    }
    // The first aspect bit found wins, so 4:3 and 16:9 set together give code 2.
    if (mode & kDvdModeAspect11)
        dvd.DvdAspectCode = 0;
    else if (mode & kDvdModeAspect43)
        dvd.DvdAspectCode = 2;
    else if (mode & kDvdModeAspect169)
        dvd.DvdAspectCode = 3;
    else
        dvd.DvdAspectCode = 0;
    return {};
}

} // namespace recorder
