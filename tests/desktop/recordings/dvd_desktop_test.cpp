// DVD folders made from the recordings list in this process, with the real
// authoring tool (or, where a slow one is needed, a stand-in that writes a
// little and then waits), the progress dialog, cancel and stop.

#include "platform/bus/windowbus.h"
#include "platform/core/knownfolders.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/recordings/authoringtool.h"
#include "recorder/recordings/dvdauthoring.h"
#include "recorder/recordings/recordingsshell.h"
#include "recorder/recordings/windows/makedvddlg.h"
#include "recorder/recordings/windows/recordingslist.h"
#include "recorder/recordings/windows/viewdlg.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTableWidget>

using namespace recorder;
using namespace testsupport;

namespace {

// A 20 s NTSC DVD program stream, made once for the whole run.
QString dvdSource() {
    // The static temporary folder lives until the program ends, so the source is made on the first
    // call and later calls find it.
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/source.dvd.mpg");
    // The source is 20 s of a 720x480 test pattern at the NTSC rate 30000/1001 with a 440 Hz tone
    // at 48 kHz, encoded with the ntsc-dvd target; ffmpeg's exit code is not checked here.
    if (!QFile::exists(file))
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000", "-t", "20", "-target",
                           "ntsc-dvd", file});
    return file;
}

void saveShot(QWidget* window, const QString& name) {
    // Screenshots go next to the test program.
    window->grab().save(QCoreApplication::applicationDirPath() + u'/' + name);
}

} // namespace

class DvdFromTheList : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setProgramFolder(builtProgramFolder());
        QDir().mkpath(folder());
        SettingsStore& store = settingsStore();
        store.record = Settings{};
        store.record.RecordingFolder = folder();
        store.DataFolder = world.dataFolder();
        QDir().mkpath(store.DataFolder + QStringLiteral("/DA"));
        // -1 means no DVD is being made; the cancel and stop tests expect this value again at
        // their end.
        dvdState().DvdInProgress = -1;
        // The list gets two rows: a real DVD recording with the .dvd.mpg ending and a plain .mpg
        // holding only text, which the refusal test uses.
        ASSERT_TRUE(QFile::copy(dvdSource(), folder() + QStringLiteral("/Evening news.dvd.mpg")));
        TempWorld::writeFile(folder() + QStringLiteral("/clip.mpg"), "not a DVD");
    }
    void TearDown() override {
        // If a progress dialog is still open, "yes" is answered in advance so that its cancel
        // question closes it.
        if (MakeDvdDlg* d = MakeDvdDlg::instance()) {
            world.answer({"yes"});
            d->cancel();
        }
        delete ViewDlg::instance();
        // Widgets already scheduled for deletion are destroyed now, before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Up to 10 s is allowed for the authoring tool to exit before the program folder is
        // cleared.
        waitUntil([] { return !authoringTool().running(); }, 10000);
        platform::setProgramFolder(QString());
    }
    QString folder() const { return world.root() + QStringLiteral("/recordings"); }
    QString dvdFolder() const { return folder() + QStringLiteral("/DVDs/Evening news.dvd"); }

    // Opens the list with the named row selected and runs "Make DVD ISO files".
    void makeDvdOf(const QString& name) {
        ViewDlg* list = openRecordingsList(shell, nullptr, true);
        // Every row whose first cell equals the name is selected, so with duplicate names the last
        // matching row ends up selected.
        for (int r = 0; r < list->list()->rowCount(); ++r)
            if (list->list()->item(r, 0)->text() == name)
                list->list()->selectRow(r);
        list->runCommand(ViewDlg::MakeDvdIsoFiles);
    }
    // An authoring tool that writes a little output and then waits a minute.
    void useSlowTool() {
        const QString script = world.root() + QStringLiteral("/slow-authoring");
        // The script reads the dest attribute from the file named by its second argument, creates
        // VIDEO_TS there, writes 20000 zero bytes as the first VOB, and then replaces itself with
        // sleep 60 so the process keeps running.
        TempWorld::writeFile(script, "#!/bin/sh\n"
                                     "dest=$(sed -n 's/.*dest=\"\\([^\"]*\\)\".*/\\1/p' \"$2\")\n"
                                     "mkdir -p \"$dest/VIDEO_TS\"\n"
                                     "head -c 20000 /dev/zero > \"$dest/VIDEO_TS/VTS_01_1.VOB\"\n"
                                     "exec sleep 60\n");
        // The owner-execute bit is added so the shell can start the script.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        shell.toolScript = script;
    }
    bool toolWindow() const { return platform::findWindow(authoringToolTitle()); }

    // The real desktop, with another authoring tool when one is set.
    struct TestShell final : DesktopShell {
        QString toolScript;
        bool startAuthoring(const QString& program, const QStringList& arguments,
                            const QString& videoFormat) override {
            // With no script set, the program asked for is started unchanged.
            return DesktopShell::startAuthoring(toolScript.isEmpty() ? program : toolScript,
                                                arguments, videoFormat);
        }
    };

    TempWorld world;
    TestShell shell;
};

TEST_F(DvdFromTheList, DvdRecordingBecomesAVideoTsFolder) {
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    list->resize(640, 360);
    list->list()->selectRow(0);
    QApplication::processEvents();
    saveShot(list, QStringLiteral("recordings-list.png"));
    list->optionsMenu()->popup(list->mapToGlobal(QPoint(40, 60)));
    QApplication::processEvents();
    saveShot(list->optionsMenu(), QStringLiteral("recordings-menu.png"));
    list->optionsMenu()->hide();
    makeDvdOf(QStringLiteral("Evening news.dvd.mpg"));
    // Running the command closes the list and opens the progress dialog.
    EXPECT_EQ(ViewDlg::instance(), nullptr);
    MakeDvdDlg* progress = MakeDvdDlg::instance();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(toolWindow()) << "the recorder owns the tool's title while it runs";
    // Real authoring gets up to 90 s; on a timeout the progress text, the shown messages and the
    // tool's output are printed.
    ASSERT_TRUE(waitUntil([&] { return progress->progressText() == "Done"; }, 90000))
        << progress->progressText().toStdString() << world.shownMessages().join('|').toStdString()
        << authoringTool().output().toStdString();
    saveShot(progress, QStringLiteral("make-dvd-done.png"));
    // A finished run must have brought the progress bar to at least 90.
    EXPECT_GE(progress->progressValue(), 90);
    EXPECT_FALSE(toolWindow());
    EXPECT_TRUE(QFile::exists(dvdFolder() + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_TRUE(QDir(dvdFolder() + "/AUDIO_TS").exists());
    const ProbeResult p = probeFile(dvdFolder() + "/VIDEO_TS/VTS_01_1.VOB");
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_NE(p.video(), nullptr);
    EXPECT_EQ(p.video()->codec, "mpeg2video");
    EXPECT_EQ(p.video()->width, 720);
    EXPECT_EQ(p.video()->height, 480);
    EXPECT_NEAR(p.duration, 20, 1);
    // The whole run must show no messages.
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join('|').toStdString();
    // Finished: the dialog closes without a question.
    progress->cancel();
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(DvdFromTheList, AFileThatIsNotADvdRecordingIsRefused) {
    makeDvdOf(QStringLiteral("clip.mpg"));
    // The refusal is this single message; no progress dialog opens and the list stays.
    EXPECT_EQ(world.shownMessages(),
              QStringList{"File extension must be .dvd.mpg (DVD/NTSC or DVD/PAL video format"});
    EXPECT_EQ(MakeDvdDlg::instance(), nullptr);
    EXPECT_NE(ViewDlg::instance(), nullptr) << "the list stays";
    EXPECT_FALSE(authoringTool().running());
}

TEST_F(DvdFromTheList, CancelAsksThenStopsTheToolAndCloses) {
    useSlowTool();
    makeDvdOf(QStringLiteral("Evening news.dvd.mpg"));
    MakeDvdDlg* progress = MakeDvdDlg::instance();
    ASSERT_NE(progress, nullptr);
    // Both the dialog's monitor and the tool's window must be up before cancelling.
    ASSERT_TRUE(waitUntil([&] { return progress->monitorRunning() && toolWindow(); }, 10000));

    // Answering "no" leaves the dialog, its monitor and the tool all running.
    world.answer({"no"});
    progress->cancel();
    EXPECT_EQ(MakeDvdDlg::instance(), progress);
    EXPECT_TRUE(progress->monitorRunning());
    EXPECT_TRUE(toolWindow());

    world.answer({"yes"});
    progress->cancel();
    // The question has been asked twice, once for each cancel.
    EXPECT_EQ(world.shownMessages(), QStringList(2, "Cancel DVD file making?"));
    // Closed once the monitor has stopped.
    EXPECT_TRUE(waitUntil([] { return MakeDvdDlg::instance() == nullptr; }, 5000));
    // Cancelling puts the in-progress marker back to -1.
    EXPECT_EQ(dvdState().DvdInProgress, -1);
    EXPECT_TRUE(waitUntil([&] { return !toolWindow() && !authoringTool().running(); }, 10000));
}

TEST_F(DvdFromTheList, StopMakingDvdFilesEndsTheTool) {
    useSlowTool();
    makeDvdOf(QStringLiteral("Evening news.dvd.mpg"));
    MakeDvdDlg* progress = MakeDvdDlg::instance();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(waitUntil([&] { return progress->monitorRunning() && toolWindow(); }, 10000));
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    // The stop command comes from a newly opened list while the progress dialog stays open.
    list->runCommand(ViewDlg::StopMakingDvdFiles);
    EXPECT_TRUE(waitUntil([&] { return !toolWindow() && !authoringTool().running(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !progress->monitorRunning(); }, 5000));
    EXPECT_EQ(dvdState().DvdInProgress, -1);
    // Nothing is authored any more: the dialog closes without a question.
    progress->cancel();
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join('|').toStdString();
    EXPECT_EQ(MakeDvdDlg::instance(), nullptr);
}
