// PLQapx: the capture process the recorder starts when the universal audio
// driver records the sound. It records the rectangle of its command line with
// the recorder's engine into the "-file" path, starting once sound is heard
// from its audio source, and answers to the title "ScreenCap".
//
// Exit codes: 0 ended as asked (the file, if any, is finished); 1 the
// recording could not start or failed; 2 the command line is malformed.

#include "outside/PLQapx/captureargs.h"
#include "outside/PLQapx/captureprocess.h"
#include "outside/PLQapx/privatesettings.h"
#include "outside/common/standin.h"
#include "platform/core/messagebox.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/desktop/dialogmessagebox.h"
#include "platform/media/filterregistry.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <cstdio>

namespace {

int refuse(const QString& why, int code) {
    std::fprintf(stderr, "PLQapx: %s\n", qUtf8Printable(why));
    outside::traceLine(why);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "PLQapx", "the capture process: records a rectangle into a file once sound is heard",
        "usage: PLQapx -file PATH -fmt N -kv N -ka N -fr N -va N -cap N -asrc NAME -vista N -show "
        "N\n"
        "              -xT N -yT N -xB N -yB N -wnd TITLE -aonly N -usc N\n"
        "  -file PATH          the recording; -fmt N its format\n"
        "  -kv N, -ka N        video and audio bit rates (kbit/s); -fr N the frame rate\n"
        "  -asrc NAME          the sound source; -aonly 1 sound only\n"
        "  -xT -yT -xB -yB     the capture rectangle\n"
        "  -wnd TITLE          the recorder window it reports to"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    // The line is checked before anything needs a display or a bus.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    const capture::ParsedArgs parsed = capture::parseCaptureArgs(words);
    if (!parsed.args) {
        std::fprintf(stderr, "PLQapx: %s\n%s\n", qUtf8Printable(parsed.error),
                     qUtf8Printable(capture::usageLine()));
        return 2;
    }

    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PLQapx"));
    platform::setMessageCaption(QStringLiteral("ScreenCap"));
    platform::installDialogMessageBox();

    // Settings of its own, removed when the program ends.
    QTemporaryDir privateFolder;
    if (!privateFolder.isValid())
        return refuse(QStringLiteral("cannot make a private folder"), 1);
    QString error;
    if (!capture::preparePrivateSettings(*parsed.args, privateFolder.path(), &error))
        return refuse(error, 1);
    // The filters are looked up once, before the first recording.
    platform::media::FilterRegistry::instance();

    capture::CaptureProcess process(*parsed.args);
    if (!process.start(&error))
        return refuse(error, 1);
    return app.exec();
}
