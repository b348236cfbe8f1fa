// Handing recordings to the converters: arguments, the list file, the
// registry look-ups and the refusals. The converters are small scripts
// registered in the test world's registry file.

#include "recordingsworld.h"

#include "platform/core/programs.h"
#include "platform/core/registry.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/recordings/converterhandoff.h"
#include "tests/support/programrunner.h"

#include <QFile>

using namespace recorder;
using platform::Hive;
using platform::Registry;

namespace {

// Key whose Path value names the converter program; registerConverter writes it under the current
// user.
const QString kConverterKey = QStringLiteral("Software\\Norwend\\Ovrant\\PelloraConverter");
// Default key holding Dexlin's Directory value. DexlinRefusals deletes it to make the older key
// the one that is read.
const QString kDexlinKey = QStringLiteral("SOFTWARE\\Dexlin6");

} // namespace

// Fixture on top of RecordingsWorld that runs converters as real scripts and reads back the
// arguments they received.
class ConverterWorld : public RecordingsWorld {
protected:
    void SetUp() override {
        RecordingsWorld::SetUp();
        // The converters are real programs here.
        startsForReal = true;
        // Each file is made n[0]-'a' seconds older than now, so a.wmv is newest and d.avi oldest;
        // this fixes the newest-first row order the tests rely on.
        for (const char* n : {"a.wmv", "b.mpg", "c.dvd.mpg", "d.avi"})
            makeFile(QString::fromLatin1(n), 100,
                     QDateTime::currentDateTime().addSecs(-int(n[0] - 'a')));
    }
    // A converter that writes its arguments, one per line, beside itself.
    QString fakeConverter(const QString& folder, const QString& name) {
        // The script goes in the given folder and writes its arguments to <program>.args.
        const QString program = folder + u'/' + name;
        // The arguments appear whole: written aside, then renamed.
        TempWorld::writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\"\n"
                                      "mv \"$0.args.part\" \"$0.args\"\n");
        // Without the owner's execute bit the start would fail and no .args file would ever
        // appear.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        return program;
    }
    QStringList argumentsOf(const QString& program) {
        // The converter runs on its own, so the file is polled for up to 5 s. The script's mv
        // means the file is never read half written.
        testsupport::waitUntil([&] { return QFile::exists(program + ".args"); }, 5000);
        return QString::fromUtf8(TempWorld::readFile(program + ".args"))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    void registerConverter(const QString& program) {
        ASSERT_TRUE(Registry::createKey(Hive::CurrentUser, kConverterKey));
        ASSERT_TRUE(Registry::writeString(Hive::CurrentUser, kConverterKey, "Path", program));
    }
    void registerDexlin(const QString& folder, const QString& key = kDexlinKey) {
        ASSERT_TRUE(Registry::createKey(Hive::CurrentUser, key));
        ASSERT_TRUE(Registry::writeString(Hive::CurrentUser, key, "Directory", folder));
    }
};

TEST(ConverterArguments, ConvertAndBurn) {
    const QString f = QStringLiteral("/r");
    const struct {
        ConverterJob job;
        const char* name;
        QStringList args;
    } cases[] = {
        {ConverterJob::Convert, "a.wmv", {"/r/a.wmv"}},
        {ConverterJob::Convert, "d.dvd.mpg", {"/r/d.dvd.mpg"}},
        {ConverterJob::Burn, "d.dvd.mpg", {"/burn", "/dvd", "/r/d.dvd.mpg"}},
        {ConverterJob::Burn, "a.wmv", {"/burn", "/r/a.wmv"}},
        {ConverterJob::Burn, "D.DVD.MPG", {"/burn", "/r/D.DVD.MPG"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pelloraConverterArguments(c.job, f, QString::fromUtf8(c.name)), c.args) << c.name;
    // The window title follows -w and the folder follows -dir.
    EXPECT_EQ(dexlinArguments("Pellora Video", "/r"),
              (QStringList{"-w", "Pellora Video", "-dir", "/r"}));
}

TEST_F(ConverterWorld, PelloraConverterReceivesTheLastChosenFile) {
    const QString program = fakeConverter(world.root(), "PelloraConverter");
    registerConverter(program);
    // Row order is newest first: a.wmv, b.mpg, c.dvd.mpg, d.avi.
    const ListOutcome out = handToPelloraConverter(
        shell, rowsChoosing({"a.wmv", "b.mpg", "c.dvd.mpg"}), ConverterJob::Burn);
    // closeList true tells the caller the recordings list can close after the hand-off.
    EXPECT_TRUE(out.closeList);
    // Of the three chosen rows, only the last in row order, c.dvd.mpg, is passed. Being a
    // .dvd.mpg, it gets /dvd after /burn.
    EXPECT_EQ(argumentsOf(program), (QStringList{"/burn", "/dvd", path("c.dvd.mpg")}));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(ConverterWorld, PelloraConverterMissingOrNotAPath) {
    // The answers are used in order. After the first, refused download nothing is opened; after
    // the second, the download link is opened.
    world.answer({"no", "yes"});
    const RecordingRows rows = rowsChoosing({"a.wmv"});
    EXPECT_FALSE(handToPelloraConverter(shell, rows, ConverterJob::Convert).closeList);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(handToPelloraConverter(shell, rows, ConverterJob::Convert).closeList);
    EXPECT_EQ(opened, QStringList{kPelloraConverterDownload});
    EXPECT_EQ(world.shownMessages(),
              QStringList(2, "Pellora Converter is not installed. Would you like to download the "
                             "installer now?"));
    world.clearShownMessages();
    // A relative name and an absolute path that does not exist are both refused, and each message
    // quotes the registered value as it stands.
    for (const QString& bad : {QStringLiteral("converter"), world.root() + "/missing"}) {
        registerConverter(bad);
        EXPECT_FALSE(handToPelloraConverter(shell, rows, ConverterJob::Convert).closeList);
    }
    EXPECT_EQ(world.shownMessages(),
              (QStringList{"Cannot find converter folder (reported folder: converter)",
                           "Cannot find converter folder (reported folder: " + world.root() +
                               "/missing)"}));
}

TEST_F(ConverterWorld, TheFileBeingRecordedIsNotHandedOver) {
    registerConverter(fakeConverter(world.root(), "PelloraConverter"));
    registerDexlin(world.root());
    // a.wmv is marked as the file being recorded. It is among the chosen rows, so each of the
    // three hand-offs refuses.
    recordingState().Recording = true;
    recordingState().RecordingPath = path("a.wmv");
    for (int which = 0; which < 3; ++which) {
        world.clearShownMessages();
        const RecordingRows rows = rowsChoosing({"a.wmv", "d.avi"});
        // which 0 and 1 are cast to ConverterJob values and 2 goes to Dexlin, so all three paths
        // meet the same check.
        const ListOutcome out = which == 2
                                    ? handToDexlin(shell, rows)
                                    : handToPelloraConverter(shell, rows, ConverterJob(which));
        EXPECT_FALSE(out.closeList);
        EXPECT_EQ(world.shownMessages(), QStringList{"Recording must be finished."});
    }
    // None of the refused cases starts a program.
    EXPECT_TRUE(started.isEmpty());
    // Another file may go while the recording runs.
    world.clearShownMessages();
    // b.mpg is not the file being recorded, so its hand-off goes ahead while the recording runs.
    EXPECT_TRUE(
        handToPelloraConverter(shell, rowsChoosing({"b.mpg"}), ConverterJob::Convert).closeList);
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(ConverterWorld, DexlinGetsTheListFileAndIsStarted) {
    const QString program = fakeConverter(world.root(), "Dexlin");
    registerDexlin(world.root());
    const ListOutcome out = handToDexlin(shell, rowsChoosing({"a.wmv", "b.mpg", "d.avi"}));
    EXPECT_TRUE(out.closeList);
    // Starting Dexlin also brings its window forward, exactly once.
    EXPECT_EQ(broughtForward, 1);
    // The list holds every chosen path in row order, each ended with \r\n.
    EXPECT_EQ(TempWorld::readFile(settingsStore().RecorderAppDataFolder + "/Convert.txt"),
              (path("a.wmv") + "\r\n" + path("b.mpg") + "\r\n" + path("d.avi") + "\r\n").toUtf8());
    EXPECT_EQ(argumentsOf(program), (QStringList{"-w", facts().MainWindowTitle, "-dir", folder()}));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(ConverterWorld, ARunningDexlinIsToldOfTheNewList) {
    registerDexlin(world.root());
    TempWorld::writeFile(settingsStore().RecorderAppDataFolder + "/Convert.txt", "old list\r\n");
    // A window titled TRV counts as a running Dexlin. It is sent "files to convert" instead of a
    // new start.
    windows = {QStringLiteral("TRV")};
    EXPECT_TRUE(handToDexlin(shell, rowsChoosing({"b.mpg"})).closeList);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(sent, QStringList{"TRV|files to convert"});
    // The old list is replaced, not added to.
    EXPECT_EQ(TempWorld::readFile(settingsStore().RecorderAppDataFolder + "/Convert.txt"),
              (path("b.mpg") + "\r\n").toUtf8());
}

TEST_F(ConverterWorld, DexlinRefusals) {
    const RecordingRows rows = rowsChoosing({"a.wmv"});
    // Not installed.
    world.answer({"yes"});
    // Not installed: the "yes" answer opens the download link, and the list stays open.
    EXPECT_FALSE(handToDexlin(shell, rows).closeList);
    EXPECT_EQ(opened, QStringList{kDexlinDownload});
    // A recording folder the 8-bit text cannot carry.
    registerDexlin(world.root());
    // An empty 8-bit folder text is refused. It is put back before the next case so only one
    // refusal applies at a time.
    settingsStore().RecordingFolderAnsi.clear();
    EXPECT_FALSE(handToDexlin(shell, rows).closeList);
    settingsStore().RecordingFolderAnsi = folder().toUtf8();
    // Busy converting.
    windows = {QStringLiteral("Vabrel")};
    EXPECT_FALSE(handToDexlin(shell, rows).closeList);
    windows.clear();
    // A folder that is no path (the older version's key is read then).
    Registry::deleteKey(Hive::CurrentUser, kDexlinKey);
    // The older key's value Dexlin5 is no path, so the message reports it as the folder.
    registerDexlin("Dexlin5", QStringLiteral("SOFTWARE\\Dexlin5"));
    EXPECT_FALSE(handToDexlin(shell, rows).closeList);
    // The program is not there: the list is still written and the list closes.
    registerDexlin(world.root() + "/nowhere", QStringLiteral("SOFTWARE\\Dexlin5"));
    // The start fails here, yet closeList is true, and the failure is reported by message.
    EXPECT_TRUE(handToDexlin(shell, rows).closeList);
    EXPECT_EQ(world.shownMessages(),
              (QStringList{
                  "Dexlin 5 is not installed. Would you like to download the installer now?",
                  "Converter directory not specified or non ASCII characters used for folders.",
                  "Dexlin is currently working. Files can only be added when all conversions are "
                  "finished.",
                  "Cannot find Dexlin folder (reported folder: Dexlin5)",
                  "File Dexlin.exe could not be found or open."}));
    // The failed start is still recorded, with the program path in the registered folder followed
    // by its arguments.
    EXPECT_TRUE(started.last().startsWith(world.root() + "/nowhere/Dexlin|-w|"));
}
