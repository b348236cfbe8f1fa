/*
 * Program entry: standard options are answered first, then the window system and the
 * screen-capture back-end are fixed for the whole run, and only then does the recorder start with
 * its message routes installed.
 */
#include "platform/capture/capturebackend.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "recorder/core/cmdlineinfo.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/windows/startup.h"
#include "recorder/panel/windows/messagewiring.h"

#include <QStringList>

#include <cstdio>

namespace {

// Where the pictures of the screen come from, for the whole run: the
// session's back-end, unless "-capture x11|wayland" (or PELLORA_CAPTURE)
// asks for the other one.
void chooseCapture(int argc, char** argv) {
    using namespace platform::capture;
    // argv[0], the program's own path, is skipped; the rest is decoded from the local 8-bit
    // encoding for CmdLineInfo.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    recorder::CmdLineInfo cmd;
    cmd.parse(arguments);
    bool given = false;
    // given tells an absent option from one present with an empty value, so the environment
    // variable is read only when -capture is absent.
    QString forced = cmd.valueAfter(QStringLiteral("capture"), &given);
    if (!given)
        forced = qEnvironmentVariable("PELLORA_CAPTURE");
    bool known = true;
    // The session's kind is both the default and the fallback; known comes back false for an
    // unrecognized name, which only prints a warning and does not stop the program.
    const SessionKind kind = forcedSessionKind(forced, currentSessionKind(), &known);
    if (!known)
        std::fprintf(stderr,
                     "PelloraVideo: no capture back-end is called \"%s\" (x11 or wayland); the "
                     "session's is used\n",
                     qPrintable(forced));
    CaptureOptions options;
    // The desktop's permission to share the screen again lives beside the
    // settings (known once they are found, before any recording).
    options.restoreTokenFile = [] {
        const QString folder = recorder::settingsStore().DataFolder;
        return folder.isEmpty() ? QString() : folder + QStringLiteral("/ScreenCast.token");
    };
    useCaptureBackend(chooseCaptureBackend(kind, options));
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "PelloraVideo",
        "the screen recorder: records a rectangle of the desktop with its sound into a video file",
        "usage: PelloraVideo [-file NAME] [-pos \"L,T,R,B\"] [-w TITLE] [-th] [-capture "
        "x11|wayland]\n"
        "  -file NAME       name the next recording NAME (without extension)\n"
        "  -pos \"L,T,R,B\"   the capture rectangle of the next recording\n"
        "  -w TITLE         the program that started it (a scheduler's title marks a scheduled "
        "start)\n"
        "  -th              run from a removable drive, the settings kept beside the program\n"
        "  -capture KIND    read the screen through X11 or the Wayland desktop's screen sharing,\n"
        "                   whatever the session is (also the environment's PELLORA_CAPTURE)"};
    // Returns 0 when a standard option was answered, before any window system or capture back-end
    // is chosen.
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    chooseCapture(argc, argv);
    return recorder::runRecorder(argc, argv, recorder::installMessageRoutes);
}
