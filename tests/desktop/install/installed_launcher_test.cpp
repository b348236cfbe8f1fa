// The installed launcher, started from a read-only installation as a user
// starts it: the recorder comes up with its panel, keeps what it writes in
// the user's folders, and leaves the installed tree as it was.

#include "platform/bus/windowbus.h"
#include "platform/desktop/x11desktop.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"
#include "tests/unit/install/installtree.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

using namespace testsupport;

namespace {

const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");

// The process that shows the panel, found by its window.
qint64 panelProcess() {
    platform::X11Desktop desktop;
    for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
        if (w.title == kPanel && w.pid > 0)
            return w.pid;
    return 0;
}

TEST(InstalledLauncher, StartsTheRecorderFromAReadOnlyInstallation) {
    TempWorld world;
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/prefix");
    const installtest::InstallResult installed = installtest::installBuild(prefix);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    installtest::setTreeWritable(prefix, false);
    const QStringList before = installtest::treeSnapshot(prefix);

    ASSERT_FALSE(platform::findWindow(kPanel)) << "a recorder of another test still runs";
    ProgramRunner launcher(prefix + QStringLiteral("/bin/pellora-video-capture"), {}, world);
    const bool panelUp = waitUntil([] { return platform::findWindow(kPanel); }, 25000);
    const QString trace = QStringLiteral("/trace.log");
    const bool started =
        panelUp &&
        waitUntil(
            [&] { return TempWorld::readFile(world.root() + trace).contains("Panel started"); },
            15000);
    const qint64 recorder = panelProcess();
    const QString recorderProgram =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(recorder)).symLinkTarget();
    // The launcher ends by itself about a second after starting the recorder
    // (often already while the panel was awaited).
    if (launcher.running())
        launcher.waitForExit(10000);
    EXPECT_FALSE(launcher.running());
    EXPECT_EQ(launcher.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher.process().exitCode(), 0) << launcher.output().toStdString();

    // Closed as the user closes it; ended by its process id if it hangs.
    world.answer({QStringLiteral("yes")});
    platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
    const bool closed = waitUntil([] { return !platform::findWindow(kPanel); }, 15000);
    if (!closed && recorder > 0)
        ::kill(pid_t(recorder), SIGKILL);
    const QStringList after = installtest::treeSnapshot(prefix);
    installtest::setTreeWritable(prefix, true);

    ASSERT_TRUE(panelUp) << "no panel from the installed launcher; messages: "
                         << world.shownMessages().join(u'\n').toStdString();
    EXPECT_TRUE(started) << TempWorld::readFile(world.root() + trace).right(2000).toStdString();
    EXPECT_TRUE(closed);
    EXPECT_GT(recorder, 0);
    EXPECT_EQ(recorderProgram, prefix + u'/' + QLatin1String(installtest::kProgramFolder) +
                                   QStringLiteral("/PelloraVideo"));
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(recorder), 0) != 0; }, 5000))
        << "the recorder still runs";
    // Its settings went to the user's data folder.
    EXPECT_TRUE(QFileInfo::exists(world.dataFolder() + QStringLiteral("/Settings.ini")));
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'\n').toStdString();
    QStringList changed;
    for (const QString& line : after)
        if (!before.contains(line))
            changed << QStringLiteral("now:    ") + line;
    for (const QString& line : before)
        if (!after.contains(line))
            changed << QStringLiteral("before: ") + line;
    EXPECT_TRUE(changed.isEmpty()) << "the installed tree changed at run time:\n"
                                   << changed.join(u'\n').toStdString();
}

} // namespace
