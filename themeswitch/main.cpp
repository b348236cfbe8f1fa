// tembas: the theme switcher program.
//
//   tembas -w "<title of the starting program>" [-enab 0|1]

#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "themeswitch/themeswitch.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "platform/desktop/compositor.h"
#include "platform/desktop/dialogmessagebox.h"
#include "recorder/core/trace.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 1 is the write end and index 0 the read end; both stay -1 when socketpair fails.
int g_signalPipe[2] = {-1, -1}; // written by the signal handler, read by the event loop

// The handler only writes one byte, which is async-signal-safe. Ending the loop is left to the
// socket notifier.
void onSignal(int) {
    const char byte = 1;
    // The write's result is discarded.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// A termination request ends the event loop like a close does, so that
// composition comes back.
void endOnTerminationSignals(QObject* owner) {
    // If the pair cannot be made, no handlers are installed and these signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    // The notifier is a child of owner, so it lives exactly as long as the switcher.
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    // Leaving through the event loop, rather than from the handler, lets main reach the
    // composition resume after exec.
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [] { QCoreApplication::exit(0); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The same handler serves all three signals.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "tembas", "the theme switcher: the desktop's effects off while recordings run, and back",
        "usage: tembas -w TITLE [-enab 0|1]\n"
        "  -w TITLE    the recorder window that started it (it reports to it)\n"
        "  -enab 0|1   1: background mode"};
    // Standard options are answered before any QApplication is created, and the program then
    // returns at once.
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    QApplication app(argc, argv);
    // The program has no visible windows, so only end() or a signal may stop the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setMessageCaption(QString::fromLatin1(themeswitch::kCaption));
    platform::installDialogMessageBox();

    // The recorder listens for this registered message. sendResult and postResult both use it with
    // wParam 1.
    const platform::MessageId screenCaptureMessage =
        platform::registerWindowMessage(QStringLiteral("screen capture message"));
    const themeswitch::Parameters parameters = themeswitch::parseParameters(app.arguments().mid(1));
    // An unaccepted title ends the program with code 0 before any frame, timer or change to
    // composition.
    if (!themeswitch::isAcceptedTitle(parameters.title))
        return 0;

    // This stays null unless a basic-theme tick switches composition off.
    std::unique_ptr<platform::CompositionSuspension> suspension;
    themeswitch::Environment env;
    env.compositionEnabled = platform::compositionEnabled;
    // The suspension lives in main's scope, so it outlives the switcher's event loop.
    env.switchCompositionOff = [&suspension] {
        suspension = std::make_unique<platform::CompositionSuspension>();
        recorder::DebugTrace(QStringLiteral("Theme switcher: %1").arg(suspension->report()));
    };
    env.findWindow = platform::findWindow;
    env.sendResult = [screenCaptureMessage](const QString& title, qint64 lParam) {
        platform::sendMessage(title, screenCaptureMessage, 1, lParam);
    };
    env.postResult = [screenCaptureMessage](const QString& title, qint64 lParam) {
        platform::postMessage(title, screenCaptureMessage, 1, lParam);
    };
    env.end = [](int code) { QCoreApplication::exit(code); };

    themeswitch::ThemeSwitcher switcher(parameters, std::move(env));
    endOnTerminationSignals(&switcher);
    switcher.start();
    // Returns the code given to env.end, or 0 after a termination signal.
    const int code = app.exec();
    // Composition comes back when the switcher ends.
    if (suspension)
        suspension->resume();
    return code;
}
