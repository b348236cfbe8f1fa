// The recorder started as a user would, in a private world on the test desktop.

#include "platform/bus/windowbus.h"
#include "platform/bus/windowmessages.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

using namespace testsupport;

namespace {

const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");

QString gdbusNameOwned(const QString& name) {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"), name});
    gdbus.waitForFinished(10000);
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

QString gdbusTitle(const QString& title) {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 platform::busNameForTitle(title), QStringLiteral("--object-path"),
                 QStringLiteral("/org/pelloravideo/Window"), QStringLiteral("--method"),
                 QStringLiteral("org.pelloravideo.Window.Title")});
    gdbus.waitForFinished(10000);
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

TEST(RecorderStartup, FirstRunSingleInstanceAndClose) {
    TempWorld world;
    ProgramRunner first(QStringLiteral("PelloraVideo"), {}, world);
    ASSERT_TRUE(waitUntil([&] { return platform::findWindow(kFrame); }, 20000)) << first.output().toStdString();

    // Another program on the bus sees the frame's title.
    EXPECT_EQ(gdbusNameOwned(platform::busNameForTitle(kFrame)), QStringLiteral("(true,)"));
    EXPECT_EQ(gdbusTitle(kFrame), QStringLiteral("('Pellora Video',)"));

    // The first run set up the data folder.
    const QString settings = world.dataFolder() + QStringLiteral("/Settings.ini");
    const QString text = QString::fromUtf8(TempWorld::readFile(settings));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nInstall: 1\r\n")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Pellora Video Capture Settings -- Do not delete or alter\r\n")));
    for (const char* name : {"settings_br.ini", "websites.txt", "schedule.log", "DA"})
        EXPECT_TRUE(QFileInfo::exists(world.dataFolder() + u'/' + QLatin1String(name))) << name;

    // After the splash and the frame's first tick the panel is there.
    EXPECT_TRUE(waitUntil([&] { return platform::findWindow(kPanel); }, 15000));

    // A second copy says so and ends; the first goes on.
    ProgramRunner second(QStringLiteral("PelloraVideo"), {}, world);
    EXPECT_EQ(second.waitForExit(20000), 0);
    EXPECT_TRUE(world.shownMessages().contains(QStringLiteral("Pellora Video is already running")))
        << world.shownMessages().join(u'|').toStdString();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(platform::findWindow(kFrame));

    // Closing the frame ends the program and its titles vanish.
    platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(first.waitForExit(15000), 0);
    EXPECT_TRUE(waitUntil([&] { return !platform::findWindow(kFrame) && !platform::findWindow(kPanel); }, 5000));
}

} // namespace
