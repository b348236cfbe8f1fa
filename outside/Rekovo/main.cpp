// Rekovo, the screen restorer: told by the recorder when a recording graph
// is about to run (8, 7), runs (7, 8), and is about to pause or stop (7, 7),
// it keeps the desktop's screen saver and power saving from blanking the
// screen while a recording runs. Owns the window title "ScrRestore"; ends on
// WM_CLOSE or when the recorder's window is gone.
//
//   Rekovo -w "<recorder title>" -f "<last recording>" -p tarvo -d 0

#include "outside/common/standin.h"
#include "platform/core/programinfo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace {

QString valueAfter(const QStringList& args, const QString& name) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// Screen blanking off while recording, back on otherwise.
void setBlanking(bool on) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    QProcess::execute(QStringLiteral("xset"),
                      on ? QStringList{QStringLiteral("s"), QStringLiteral("on")}
                         : QStringList{QStringLiteral("s"), QStringLiteral("off")});
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Rekovo", "the screen restorer: keeps the screen from blanking while a recording runs",
        "usage: Rekovo -w TITLE -f LAST_RECORDING -p tarvo -d 0\n"
        "  -w TITLE  the recorder window; it ends when that is gone\n"
        "  -f FILE   the last recording\n"
        "  -p, -d    kept for the recorder's command line"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString recorder = valueAfter(args, QStringLiteral("-w"));
    outside::StandIn standIn(QStringLiteral("ScrRestore"));
    if (!standIn.ok())
        return 0;
    const platform::MessageId screenCapture =
        platform::registerWindowMessage(QStringLiteral("screen capture message"));
    standIn.onMessage = [&](platform::MessageId message, qint64 wParam, qint64 lParam) -> qint64 {
        if (message != screenCapture)
            return 0;
        outside::traceLine(QStringLiteral("state %1, %2").arg(wParam).arg(lParam));
        if (wParam == 7 && lParam == 8)
            setBlanking(false); // running
        else if (wParam == 7 && lParam == 7)
            setBlanking(true); // pausing or stopping
        return 1;
    };
    if (!recorder.isEmpty())
        standIn.endWithPeer(recorder);
    const int code = app.exec();
    setBlanking(true);
    return code;
}
