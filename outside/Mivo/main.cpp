// Mivo, the MPEG player: plays the file named on its command line in a small
// window of its own (title "Mivo"); started without one, it waits for the
// user to open a file. Ends when its window closes or on WM_CLOSE.
//
//   Mivo "<recording folder>/clip.mpg"

#include "outside/Mivo/playerwindow.h"
#include "outside/common/standin.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"

#include <QApplication>

#include <gst/gst.h>

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Mivo", "the MPEG player: plays the file it is given in a small window",
        "usage: Mivo [FILE]\n"
        "  FILE  the recording to play; without it, it offers to open one"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    outside::StandIn standIn(QStringLiteral("Mivo"));
    outside::PlayerWindow window;
    window.resize(640, 420);
    window.show();
    const QStringList args = app.arguments();
    if (args.size() > 1)
        window.play(args.at(1));
    else
        outside::traceLine(QStringLiteral("no file"));
    return app.exec();
}
