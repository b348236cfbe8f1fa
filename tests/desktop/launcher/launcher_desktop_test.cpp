// PLQ started as the user starts it, from program folders in and out of a
// home folder, with stand-ins for the recorder and the run-time installer.

#include "recorder/core/settingsformat.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace testsupport;

namespace {

const QString kQuestion = QStringLiteral(
    "Pellora Video Capture could not be started...\\n\\nMicrosoft vcredist_x86 package needs to "
    "be installed now. Click YES to install NO to exit.");

// A script that notes how it was started, beside itself.
void writeRecordingProgram(const QString& path) {
    ASSERT_TRUE(
        TempWorld::writeFile(path, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$PWD\" > \"$0.ran\"\n"));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

class LauncherTest : public ::testing::Test {
protected:
    // A program folder with the launcher in it; under the test's home folder
    // or beside it.
    void install(bool underHome, bool withRecorder) {
        folder = underHome ? world.home() + QStringLiteral("/apps/Pellora Video Capture")
                           : world.root() + QStringLiteral("/opt/Pellora Video Capture");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(builtProgramFolder() + QStringLiteral("/PLQ"),
                                folder + QStringLiteral("/PLQ")));
        ASSERT_TRUE(
            QFile::copy(world.programFolder() + QStringLiteral("/Settings.ini"), settingsPath()));
        if (withRecorder)
            writeRecordingProgram(folder + QStringLiteral("/PelloraVideo"));
        writeRecordingProgram(folder + QStringLiteral("/vcredist_x86"));
    }
    int runLauncher() {
        ProgramRunner launcher(folder + QStringLiteral("/PLQ"), {}, world);
        const int code = launcher.waitForExit(10000);
        EXPECT_EQ(code, 0) << launcher.output().toStdString();
        return code;
    }
    QString settingsPath() const { return folder + QStringLiteral("/Settings.ini"); }
    QByteArray settingsBytes() const { return TempWorld::readFile(settingsPath()); }
    // How the stand-in `name` was started; empty when it was not.
    QByteArray ran(const char* name) const {
        return TempWorld::readFile(folder + u'/' + QLatin1String(name) + QStringLiteral(".ran"));
    }

    TempWorld world;
    QString folder;
};

TEST_F(LauncherTest, WritesTheMissingTemplateThenStartsTheRecorder) {
    install(false, true);
    QFile::remove(settingsPath());
    runLauncher();
    const QByteArray written = settingsBytes();
    EXPECT_EQ(written, recorder::firstRunTemplateText().toUtf8());
    EXPECT_EQ(written.split('\n').last(), QByteArray(recorder::kSettingsNotice));
    // No arguments, in the program folder.
    EXPECT_EQ(ran("PelloraVideo"), QStringLiteral("0|%1\n").arg(folder).toUtf8());
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(LauncherTest, MarksAnInstallationUnderAHomeFolderOnce) {
    struct Case {
        bool underHome;
        QByteArray added;
    } cases[] = {{true, "\r\nUser: 1\r\n"}, {false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.underHome ? "under a home folder" : "elsewhere");
        install(c.underHome, true);
        const QByteArray original = settingsBytes();
        runLauncher();
        EXPECT_EQ(settingsBytes(), original + c.added);
        EXPECT_FALSE(ran("PelloraVideo").isEmpty());
        if (c.underHome) {
            // A second start adds nothing more.
            runLauncher();
            EXPECT_EQ(settingsBytes(), original + c.added);
        }
    }
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(LauncherTest, WithoutTheRecorderOffersTheRuntimePackages) {
    struct Case {
        const char* answer;
        bool installerOpened;
    } cases[] = {{"no", false}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        world.clearShownMessages();
        world.answer({QLatin1String(c.answer)});
        install(false, false);
        QFile::remove(folder + QStringLiteral("/vcredist_x86.ran"));
        runLauncher();
        EXPECT_EQ(world.shownMessages(), QStringList{kQuestion});
        // The installer is opened without waiting for it.
        waitUntil([&] { return !c.installerOpened || !ran("vcredist_x86").isEmpty(); }, 3000);
        EXPECT_EQ(!ran("vcredist_x86").isEmpty(), c.installerOpened);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/PelloraVideo.ran")));
    }
}

TEST_F(LauncherTest, ASettingsFileThatCannotBeCreatedEndsTheLauncher) {
    install(false, true);
    QFile::remove(settingsPath());
    // A folder in place of the file: it can be neither read nor written.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    runLauncher();
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot find or open file %1. Cannot read/write settings")
                              .arg(settingsPath())});
    EXPECT_TRUE(ran("PelloraVideo").isEmpty());
}

} // namespace
