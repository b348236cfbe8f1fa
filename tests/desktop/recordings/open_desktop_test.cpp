// Play, Play VOB and Open DVD folder in the recordings list hand the file or
// folder to the desktop's handler. A recording with the execute bit (every
// file on a FAT or NTFS drive has it) is opened, never run.

#include "platform/core/knownfolders.h"
#include "recorder/core/settingsstore.h"
#include "recorder/recordings/recordingsshell.h"
#include "recorder/recordings/windows/recordingslist.h"
#include "recorder/recordings/windows/viewdlg.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>

using namespace recorder;
using namespace testsupport;

namespace {

struct OpenCase {
    const char* label;
    int command;
    const char* opened; // relative to the recording folder
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.label;
}

class OpenFromTheList : public ::testing::TestWithParam<OpenCase> {
protected:
    void SetUp() override {
        platform::setProgramFolder(builtProgramFolder());
        SettingsStore& store = settingsStore();
        store.record = Settings{};
        store.record.RecordingFolder = folder();
        store.DataFolder = world.dataFolder();
        // Each "recording" runs a script that leaves a mark when executed.
        executable(folder() + QStringLiteral("/x.dvd.mpg"));
        executable(folder() + QStringLiteral("/DVDs/x.dvd/VIDEO_TS/VTS_01_1.VOB"));
        // The desktop's handler of this world writes down what it was given.
        world.installDesktopOpener();
    }
    void TearDown() override {
        world.removeDesktopOpener();
        delete ViewDlg::instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setProgramFolder(QString());
    }
    QString folder() const { return world.root() + QStringLiteral("/recordings"); }
    QString runMark() const { return world.root() + QStringLiteral("/was-run"); }
    void executable(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        TempWorld::writeFile(path,
                             QStringLiteral("#!/bin/sh\ntouch \"%1\"\n").arg(runMark()).toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                        QFile::ExeOther);
    }
    QString opened() const { return world.opened().join(u'|'); }

    TempWorld world;
    DesktopShell shell;
};

TEST_P(OpenFromTheList, HandsTheChosenRowToTheDesktopAndRunsNothing) {
    const OpenCase& c = GetParam();
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list()->rowCount(), 1);
    list->list()->selectRow(0);
    QApplication::processEvents();
    list->runCommand(c.command);

    const QString expected = folder() + u'/' + QLatin1String(c.opened);
    ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); }, 10000))
        << "nothing reached the desktop's handler; shown: "
        << world.shownMessages().join('|').toStdString();
    EXPECT_EQ(opened(), expected);
    // Whatever the handler does, the file itself was not started: give a
    // wrongly started script the same time the handler had.
    waitUntil([&] { return QFile::exists(runMark()); }, 500);
    EXPECT_FALSE(QFile::exists(runMark())) << "the recording was executed";
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OpenFromTheList,
    ::testing::Values(OpenCase{"Play", ViewDlg::PlayFile, "x.dvd.mpg"},
                      OpenCase{"PlayVob", ViewDlg::PlayDvdVobFiles,
                               "DVDs/x.dvd/VIDEO_TS/VTS_01_1.VOB"},
                      OpenCase{"DvdFolder", ViewDlg::OpenDvdFolder, "DVDs/x.dvd"}),
    [](const ::testing::TestParamInfo<OpenCase>& row) { return std::string(row.param.label); });

} // namespace
