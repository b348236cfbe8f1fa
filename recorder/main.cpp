#include "platform/capture/capturebackend.h"
#include "platform/core/programinfo.h"
#include "recorder/core/windows/startup.h"
#include "recorder/panel/windows/messagewiring.h"

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "PelloraVideo",
        "the screen recorder: records a rectangle of the desktop with its sound into a video file",
        "usage: PelloraVideo [-file NAME] [-pos \"L,T,R,B\"] [-w TITLE] [-th]\n"
        "  -file NAME       name the next recording NAME (without extension)\n"
        "  -pos \"L,T,R,B\"   the capture rectangle of the next recording\n"
        "  -w TITLE         the program that started it (a scheduler's title marks a scheduled "
        "start)\n"
        "  -th              run from a removable drive, the settings kept beside the program"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    // Where the pictures of the screen come from, for the whole run.
    platform::capture::useCaptureBackend(
        platform::capture::chooseCaptureBackend(platform::capture::currentSessionKind()));
    return recorder::runRecorder(argc, argv, recorder::installMessageRoutes);
}
