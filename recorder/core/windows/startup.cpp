#include "recorder/core/windows/startup.h"

#include "platform/bus/windowbus.h"
#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/mounts.h"
#include "platform/core/processexit.h"
#include "platform/desktop/dialogmessagebox.h"
#include "platform/desktop/screens.h"
#include "recorder/core/cmdlineinfo.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/windows/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <sys/resource.h>

namespace recorder {
namespace {

CmdLineInfo& commandLine() {
    static CmdLineInfo info;
    return info;
}

// The drive the program runs from, in thumb-drive mode: the mount point of
// the file system holding the program folder. Ends the process when the
// folder lies on a network share or on no mount at all.
void checkThumbDrive(StartupFacts& f) {
    const platform::MountInfo mount = platform::mountOf(f.ProgramFolder);
    if (mount.network) {
        platform::messageBox(
            QStringLiteral("Current directory name %1 is not supported.\nCannot continue")
                .arg(f.ProgramFolder));
        platform::endProcess(0);
    }
    if (mount.mountPoint.isEmpty()) {
        platform::messageBox(QStringLiteral("Drive name %1 is not supported.\nCannot continue")
                                 .arg(f.ProgramFolder));
        platform::endProcess(0);
    }
    f.ThumbDrive = mount.mountPoint;
    platform::messageBox(QStringLiteral("Running from a thumb drive (%1)").arg(f.ThumbDrive));
}

} // namespace

bool prepareStartup(const QStringList& arguments) {
    StartupFacts& f = facts();
    detectSystemVersion(f);

    CmdLineInfo& cmd = commandLine();
    cmd.parse(arguments);
    f.ThumbDriveMode = cmd.hasSwitch(QStringLiteral("th"));

    f.ProgramFolder = platform::programFolder();
    QDir::setCurrent(f.ProgramFolder);
    if (f.ThumbDriveMode)
        checkThumbDrive(f);

    SettingsStore& store = settingsStore();
    if (!store.locateSettings())
        store.SettingsPath = SettingsStore::programFile(QStringLiteral("Settings.ini"));
    store.loadSettings();

    if (platform::findWindow(f.MainWindowTitle)) {
        platform::messageBox(QStringLiteral("Pellora Video is already running"));
        return false;
    }

    // The second pass adds to the same ten places.
    cmd.parse(arguments);
    f.RequestedFile = cmd.valueAfter(QStringLiteral("file"));
    f.RequestedPosition = cmd.valueAfter(QStringLiteral("pos"));
    f.StartedByScheduler =
        cmd.valueAfter(QStringLiteral("w")).contains(QStringLiteral("Scheduler"));
    return true;
}

int runRecorder(int argc, char** argv, const std::function<void(MainWindow&)>& wireWindows) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellora Video Capture"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ICON")));
    // The frame is never shown; the program ends when the panel is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setMessageCaption(QStringLiteral("Pellora Video Message"));
    platform::installDialogMessageBox();
    // The monitor count follows the desktop; a removed screen leaves the list
    // after its signal, hence the queued count.
    const auto countMonitors = [] { facts().Monitors = platform::monitorCount(); };
    countMonitors();
    QObject::connect(&app, &QGuiApplication::screenAdded, &app, countMonitors,
                     Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::screenRemoved, &app, countMonitors,
                     Qt::QueuedConnection);

    if (!prepareStartup(app.arguments().mid(1)))
        return 0;

    MainWindow frame;
    if (!frame.ownsTitle()) {
        // Another copy took the title between the check and now.
        platform::messageBox(QStringLiteral("Pellora Video is already running"));
        return 0;
    }
    wireWindows(frame);
    frame.create();
    if (frame.closeRequested())
        return 0;
    // Above normal priority where the system allows it.
    setpriority(PRIO_PROCESS, 0, -5);
    return app.exec();
}

} // namespace recorder
