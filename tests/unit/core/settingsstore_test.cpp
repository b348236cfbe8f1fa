/*
 * Tests SettingsStore against a temporary file tree and message recorder from TempWorld. Covered
 * are first-run creation of the data folder, loading a settings file and the fix-ups after
 * loading, saving, fatal errors, thumb-drive mode, resetting to the initial template, and registry
 * values. The fixture resets the shared StartupFacts around each test and points ProgramFolder at
 * the world's program folder, where the store finds its templates. Messages the store shows are
 * captured by the world, and answers to its questions are queued with world.answer before the call
 * that asks. Calls that end the program throw ProcessEnded.
 */
#include "recorder/core/settingsstore.h"

#include "platform/core/registry.h"
#include "recorder/core/startupfacts.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace recorder;
using testsupport::ProcessEnded;
using testsupport::TempWorld;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // facts() is shared by every test, so it is cleared first; ProgramFolder must name the
        // world's folder because first-run setup takes its templates from there.
        facts() = StartupFacts{};
        facts().ProgramFolder = world.programFolder();
    }
    // Clearing again keeps this test's facts from reaching later tests.
    void TearDown() override { facts() = StartupFacts{}; }

    // A store whose settings file holds `content`.
    void useFile(const QByteArray& content) {
        // useFile sets the store's paths directly and does not call locateSettings, so no
        // first-run setup runs.
        store.DataFolder = world.dataFolder();
        store.SettingsPath = world.dataFolder() + QStringLiteral("/Settings.ini");
        ASSERT_TRUE(TempWorld::writeFile(store.SettingsPath, content));
    }
    QByteArray fileBytes() const { return TempWorld::readFile(store.SettingsPath); }
    QStringList fileLines() const {
        // The store separates lines with CR LF, so splitting on it gives one entry per line.
        return QString::fromUtf8(fileBytes()).split(QStringLiteral("\r\n"));
    }

    TempWorld world;
    SettingsStore store;
};

// With no data folder yet, locateSettings returns 1 after creating the data folder, its first-run
// files and the DA subfolder, and setting up a recording folder with a Still subfolder under the
// world's videos folder.
TEST_F(SettingsStoreTest, FirstRunSetsUpTheDataFolder) {
    ASSERT_EQ(store.locateSettings(), 1);
    EXPECT_EQ(store.DataFolder, world.dataFolder());
    EXPECT_EQ(store.SettingsPath, world.dataFolder() + QStringLiteral("/Settings.ini"));
    for (const char* name : {"settings_br.ini", "websites.txt", "schedule.log"})
        EXPECT_TRUE(QFileInfo::exists(world.dataFolder() + u'/' + QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo(world.dataFolder() + QStringLiteral("/DA")).isDir());
    EXPECT_EQ(store.record.Install, 1);
    const QString recordings = world.videosFolder() + QStringLiteral("/PLQ Recordings");
    EXPECT_EQ(store.record.RecordingFolder, recordings);
    EXPECT_TRUE(QFileInfo(recordings + QStringLiteral("/Still")).isDir());
    EXPECT_EQ(QDir(recordings + QStringLiteral("/Still")).entryList(QDir::Files), QStringList())
        << "the still folder holds pictures only";
    EXPECT_EQ(store.StillFolder, recordings + QStringLiteral("/Still"));
    // RecordingFolderAnsi is the narrow copy of the folder; for this plain path it equals the
    // UTF-8 bytes.
    EXPECT_EQ(store.RecordingFolderAnsi, recordings.toUtf8());
    // The app data folder is derived from the world's home directory.
    EXPECT_EQ(store.RecorderAppDataFolder, world.home() + QStringLiteral("/.local/share/Vantor"));

    // The saved file has the fixed layout with the first-run values.
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 2 + kSettingKeyCount + 2);
    EXPECT_EQ(lines[1], QString(53, u'*'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Install: 1")));
    // 7200 seconds, two hours, is the first-run Max File Time.
    EXPECT_TRUE(lines.contains(QStringLiteral("Max File Time: 7200")));
    EXPECT_TRUE(lines.contains(QStringLiteral("CloseBr: 1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Recording Folder: ") + recordings));
    EXPECT_EQ(lines.last(), QString::fromLatin1(kSettingsNotice));
    // A successful first run shows no message.
    EXPECT_TRUE(world.shownMessages().isEmpty());

    // Later runs copy nothing again.
    QFile::remove(world.dataFolder() + QStringLiteral("/websites.txt"));
    // A second store on the existing data folder returns 1 without creating websites.txt again, so
    // the deleted file stays missing.
    SettingsStore again;
    ASSERT_EQ(again.locateSettings(), 1);
    EXPECT_FALSE(QFileInfo::exists(world.dataFolder() + QStringLiteral("/websites.txt")));
}

TEST_F(SettingsStoreTest, PartialFileKeepsOtherFieldsAndRewritesInFull) {
    store.record.MaxFileTime = 77;
    // The file names only Protocol and Hide and is applied over the record, so the MaxFileTime set
    // beforehand survives.
    useFile("Protocol: 2\nHide: 1\n");
    ASSERT_EQ(store.loadSettings(), 1);
    EXPECT_EQ(store.record.Protocol, 2);
    EXPECT_EQ(store.record.Hide, 1);
    EXPECT_EQ(store.record.MaxFileTime, 77);
    // loadSettings fills values the file left unset: DvdActive true, FrameRate 25, Bitcount 24 and
    // a recording folder that exists on disk.
    EXPECT_TRUE(store.DvdActive);
    EXPECT_FLOAT_EQ(store.record.FrameRate, 25.0f);
    EXPECT_EQ(store.record.Bitcount, 24);
    EXPECT_TRUE(QFileInfo(store.record.RecordingFolder).isDir());
    // The rewrite lists every key, not only the two the file held.
    EXPECT_EQ(fileLines().size(), 2 + kSettingKeyCount + 2)
        << "the default folder is saved at once";
    EXPECT_TRUE(fileLines().contains(QStringLiteral("Max File Time: 77")));
}

// Each case loads a small file with a given monitor count and checks one fix-up. A zero frame rate
// becomes 25, Bitcount 16 becomes 24 while 32 stays, and Video Only 2 becomes 0. A Monitor beyond
// the count falls back to 1. Resizing stays off for vSize 720 or 8x480 but is on for 640x360. Max
// File Time 3725 gives the text 01:02:05.
TEST_F(SettingsStoreTest, FixUpsAfterLoading) {
    struct Case {
        const char* file;
        int monitors;
        // A std::function lets each case carry its own checks on the loaded store.
        std::function<void(const SettingsStore&)> check;
    };
    const Case cases[] = {
        {"Frame Rate: 0\nBitcount: 16\nVideo Only: 2\n", 1,
         [](const SettingsStore& s) {
             EXPECT_FLOAT_EQ(s.record.FrameRate, 25.0f);
             EXPECT_EQ(s.record.Bitcount, 24);
             EXPECT_EQ(s.record.VideoOnly, 0);
         }},
        {"Bitcount: 32\nMonitor: 2\n", 1,
         [](const SettingsStore& s) {
             EXPECT_EQ(s.record.Bitcount, 32);
             EXPECT_EQ(s.record.Monitor, 1);
         }},
        {"Monitor: 2\n", 2, [](const SettingsStore& s) { EXPECT_EQ(s.record.Monitor, 2); }},
        {"Resize: 1\nvSize: 720\n", 1,
         [](const SettingsStore& s) { EXPECT_FALSE(s.ResizeActive); }},
        {"Resize: 1\nvSize: 8x480\n", 1,
         [](const SettingsStore& s) { EXPECT_FALSE(s.ResizeActive); }},
        {"Resize: 1\nvSize: 640x360\n", 1,
         [](const SettingsStore& s) {
             EXPECT_TRUE(s.ResizeActive);
             EXPECT_EQ(s.ResizeWidth, 640);
             EXPECT_EQ(s.ResizeHeight, 360);
         }},
        {"Max File Time: 3725\n", 1,
         [](const SettingsStore& s) { EXPECT_EQ(s.MaxFileTimeText, QStringLiteral("01:02:05")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh store per case keeps values from earlier cases out; Monitors is set before
        // loading because the Monitor fix-up depends on it.
        store = SettingsStore{};
        facts().Monitors = c.monitors;
        useFile(c.file);
        ASSERT_EQ(store.loadSettings(), 1);
        c.check(store);
        // The folders are set up whatever the values.
        EXPECT_TRUE(QFileInfo(store.StillFolder).isDir());
    }
}

// Every damaged file must load to Protocol 0, Hide 2 and Max File Time 0. The cases are overlong
// lines, binary noise holding line feeds, a last line without line end (so "Max File Time: 5" is
// dropped), duplicates where the later line wins, and CR LF line ends. After saving, a second
// store reading the same path must get the same two values, and no case may show a message.
TEST_F(SettingsStoreTest, DamagedFilesLoadWithoutHarm) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const QByteArray cases[] = {
        QByteArray(5000, 'x') + "\nProtocol: 0\n" + QByteArray(5000, 'y') + "Hide: 2\n",
        binary + "\nProtocol: 0\nHide: 2\n" + binary,
        "Protocol: 0\nHide: 2\nMax File Time: 5",       // no final line end
        "Protocol: 4\nHide: 1\nProtocol: 0\nHide: 2\n", // duplicates: the later wins
        "Protocol: 0\r\nHide: 2\r\n",                   // nothing else
    };
    for (const QByteArray& content : cases) {
        store = SettingsStore{};
        useFile(content);
        ASSERT_EQ(store.loadSettings(), 1);
        EXPECT_EQ(store.record.Protocol, 0);
        EXPECT_EQ(store.record.Hide, 2);
        EXPECT_EQ(store.record.MaxFileTime, 0);
        EXPECT_EQ(store.saveSettings(), 1);
        SettingsStore reread;
        // Only SettingsPath is set, so reread loads without locateSettings.
        reread.SettingsPath = store.SettingsPath;
        ASSERT_EQ(reread.loadSettings(), 1);
        EXPECT_EQ(reread.record.Protocol, 0);
        EXPECT_EQ(reread.record.Hide, 2);
    }
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(SettingsStoreTest, UnwritableFileIsReportedAndNothingIsLost) {
    // The file's folder is a plain file: no way to write, even for root.
    const QString blocker = world.root() + QStringLiteral("/blocker");
    ASSERT_TRUE(TempWorld::writeFile(blocker, "not a folder"));
    store.SettingsPath = blocker + QStringLiteral("/Settings.ini");
    store.record.MaxFileTime = 1234;
    // saveSettings returns 0 when the file cannot be opened, shows one message naming the path,
    // leaves the record as it was and does not touch the blocking file.
    EXPECT_EQ(store.saveSettings(), 0);
    EXPECT_EQ(store.record.MaxFileTime, 1234);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot find or open file %1. Cannot save settings")
                              .arg(store.SettingsPath)});
    EXPECT_EQ(TempWorld::readFile(blocker), QByteArray("not a folder"));

    // Root can write a file without write permission, so this part runs only for other users.
    if (geteuid() != 0) {
        // A read-only file keeps its bytes.
        useFile("Protocol: 2\n");
        // Only the owner's read bit is left on the file.
        QFile::setPermissions(store.SettingsPath, QFileDevice::ReadOwner);
        EXPECT_EQ(store.saveSettings(), 0);
        EXPECT_EQ(fileBytes(), QByteArray("Protocol: 2\n"));
    }
}

// loadSettings on a missing file shows its message and ends the process with code 0, which the
// test world raises as ProcessEnded.
TEST_F(SettingsStoreTest, FatalSetUpErrors) {
    // A missing settings file ends the program after its message.
    store.SettingsPath = world.root() + QStringLiteral("/missing/Settings.ini");
    try {
        store.loadSettings();
        // Reaching this line means loadSettings returned normally, which counts as failure.
        FAIL() << "the process should have ended";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(world.shownMessages().value(0),
              QStringLiteral("Cannot find or open settings file %1. Cannot continue.")
                  .arg(store.SettingsPath));

    // A missing template cannot be copied.
    world.clearShownMessages();
    // Without the program folder's template, locateSettings cannot create the data folder's
    // Settings.ini; it shows a message with the error number and ends the program.
    QFile::remove(world.programFolder() + QStringLiteral("/Settings.ini"));
    SettingsStore fresh;
    EXPECT_THROW(fresh.locateSettings(), ProcessEnded);
    EXPECT_EQ(world.shownMessages().value(0),
              QStringLiteral("Error creating the setup file %1 (error=2)")
                  .arg(world.dataFolder() + QStringLiteral("/Settings.ini")));
}

TEST_F(SettingsStoreTest, DataFolderThatCannotBeCreatedFallsBack) {
    // A plain file where the data folder should be blocks its creation; locateSettings then
    // returns 0 with a message instead of ending the program.
    ASSERT_TRUE(TempWorld::writeFile(world.dataFolder(), "a file where the folder should be"));
    EXPECT_EQ(store.locateSettings(), 0);
    EXPECT_EQ(world.shownMessages().value(0),
              QStringLiteral("Cannot setup settings file %1")
                  .arg(world.dataFolder() + QStringLiteral("/Settings.ini")));
}

TEST_F(SettingsStoreTest, FolderOutsideTheCodePageHasNoNarrowCopy) {
    useFile(QByteArray());
    // The folder ends in a lone high surrogate, 0xD800, which the code page cannot hold, so no
    // narrow copy is made.
    store.record.RecordingFolder = world.root() + QStringLiteral("/rec") + QChar(0xD800);
    ASSERT_EQ(store.loadSettings(), 1);
    EXPECT_TRUE(store.RecordingFolderAnsi.isEmpty());
}

// In thumb-drive mode the program folder serves as the data folder and no first-run setup runs;
// loading places the recording folder and its Still subfolder under the program folder.
TEST_F(SettingsStoreTest, ThumbDriveMode) {
    facts().ThumbDriveMode = true;
    facts().ThumbDrive = world.root();
    ASSERT_EQ(store.locateSettings(), 1);
    EXPECT_EQ(store.DataFolder, world.programFolder());
    store.SettingsPath = world.programFolder() + QStringLiteral("/Settings.ini");
    ASSERT_EQ(store.loadSettings(), 1);
    EXPECT_EQ(store.record.RecordingFolder,
              world.programFolder() + QStringLiteral("/PLQ Recordings"));
    EXPECT_TRUE(QFileInfo(world.programFolder() + QStringLiteral("/PLQ Recordings/Still")).isDir());
    EXPECT_FALSE(QFileInfo::exists(world.dataFolder())) << "no first-run set-up";
}

// The file's recording folder is on STICK1 while the facts name STICK2, so loadSettings asks
// whether to reset.
TEST_F(SettingsStoreTest, NewDriveQuestion) {
    facts().ThumbDriveMode = true;
    facts().ThumbDrive = QStringLiteral("/media/user/STICK2");
    useFile("Recording Folder: /media/user/STICK1/PLQ Recordings\nSpekto: 0\n");

    world.answer({QStringLiteral("no")});
    ASSERT_EQ(store.loadSettings(), 1);
    EXPECT_EQ(world.shownMessages().value(0),
              QStringLiteral("New drive detected (/media/user/STICK2). Previous drive was "
                             "(/media/user/STICK1). Some settings may have to be reset.\\n\\nWould "
                             "you like to reset Pellora Video Capture settings now?"));
    // Answering no moves the recording folder onto the new drive, sets Spekto to 2 and saves the
    // file.
    EXPECT_EQ(store.record.RecordingFolder, QStringLiteral("/media/user/STICK2/PLQ Recordings"));
    EXPECT_EQ(store.record.Spekto, 2);
    EXPECT_TRUE(fileLines().contains(
        QStringLiteral("Recording Folder: /media/user/STICK2/PLQ Recordings")));

    // Yes resets the settings and ends the program.
    world.clearShownMessages();
    useFile("Recording Folder: /media/user/STICK1/PLQ Recordings\n");
    // Answering yes replaces the settings file with the program folder's SettingsIni.ini and ends
    // the program after a second message.
    world.answer({QStringLiteral("yes")});
    // A fresh store with only SettingsPath set is enough for loadSettings.
    store = SettingsStore{};
    store.SettingsPath = world.dataFolder() + QStringLiteral("/Settings.ini");
    EXPECT_THROW(store.loadSettings(), ProcessEnded);
    EXPECT_EQ(world.shownMessages().value(1),
              QStringLiteral("Pellora Video Capture will now close. Please restart the program"));
    EXPECT_EQ(fileBytes(),
              TempWorld::readFile(world.programFolder() + QStringLiteral("/SettingsIni.ini")));
}

// Queued answers are used in order: the first call gets no, returns false and leaves the file
// alone; the second gets yes, copies SettingsIni.ini over the file and returns true.
TEST_F(SettingsStoreTest, RestoreInitialSettings) {
    useFile("Protocol: 5\n");
    world.answer({QStringLiteral("no"), QStringLiteral("yes")});
    EXPECT_FALSE(store.restoreInitialSettings());
    EXPECT_EQ(fileBytes(), QByteArray("Protocol: 5\n"));
    EXPECT_TRUE(store.restoreInitialSettings());
    EXPECT_EQ(fileBytes(),
              TempWorld::readFile(world.programFolder() + QStringLiteral("/SettingsIni.ini")));
}

TEST_F(SettingsStoreTest, RegistryValues) {
    using platform::Hive;
    using platform::Registry;
    const QString player =
        QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings");
    // applyPlayerAcceleration returns 0 until the player preferences key exists and then writes
    // values chosen by VideoAccel. With 1, PerformanceSettings and UseYUV both become 1; with 2,
    // PerformanceSettings becomes 2 and DontUseFrameInterpolation 0.
    EXPECT_EQ(store.applyPlayerAcceleration(), 0) << "no player preferences key";
    ASSERT_TRUE(Registry::createKey(Hive::CurrentUser, player));
    store.record.VideoAccel = 1;
    EXPECT_EQ(store.applyPlayerAcceleration(), 1);
    EXPECT_EQ(Registry::readDword(Hive::CurrentUser, player, QStringLiteral("PerformanceSettings")),
              1u);
    EXPECT_EQ(Registry::readDword(Hive::CurrentUser, player, QStringLiteral("UseYUV")), 1u);
    store.record.VideoAccel = 2;
    EXPECT_EQ(store.applyPlayerAcceleration(), 1);
    EXPECT_EQ(Registry::readDword(Hive::CurrentUser, player, QStringLiteral("PerformanceSettings")),
              2u);
    EXPECT_EQ(
        Registry::readDword(Hive::CurrentUser, player, QStringLiteral("DontUseFrameInterpolation")),
        0u);

    // Hardware acceleration through the device map, or the fallback key.
    EXPECT_EQ(store.setHardwareAcceleration(true), 1);
    // With no video device map, setHardwareAcceleration(true) writes level 5 to the fallback key.
    EXPECT_EQ(Registry::readDword(Hive::LocalMachine,
                                  QStringLiteral("SYSTEM\\ControlSet001\\Services\\ialm\\Device0"),
                                  QStringLiteral("Acceleration.Level")),
              5u);
    // Once the device map names a video key, the level goes there instead.
    ASSERT_TRUE(
        Registry::createKey(Hive::LocalMachine, QStringLiteral("HARDWARE\\DEVICEMAP\\VIDEO")));
    ASSERT_TRUE(
        Registry::writeString(Hive::LocalMachine, QStringLiteral("HARDWARE\\DEVICEMAP\\VIDEO"),
                              QStringLiteral("\\Device\\Video0"),
                              QStringLiteral("\\REGISTRY\\Machine\\System\\Video\\{X}\\0000")));
    EXPECT_EQ(store.setHardwareAcceleration(false), 1);
    // The read uses lower case, so the path taken from the device map is matched without regard to
    // case; false writes level 0.
    EXPECT_EQ(Registry::readDword(Hive::LocalMachine, QStringLiteral("system\\video\\{x}\\0000"),
                                  QStringLiteral("Acceleration.Level")),
              0u);

    // The converter folder: the newer product unless its folder is unusable.
    EXPECT_EQ(store.readConverterFolder(), 0);
    // Both numbered keys exist, but the higher one's Directory is relative, so readConverterFolder
    // takes the lower one's absolute path and returns 1.
    Registry::createKey(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Dexlin6"));
    Registry::createKey(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Dexlin5"));
    Registry::writeString(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Dexlin6"),
                          QStringLiteral("Directory"), QStringLiteral("relative"));
    Registry::writeString(Hive::CurrentUser, QStringLiteral("SOFTWARE\\Dexlin5"),
                          QStringLiteral("Directory"), QStringLiteral("/opt/dexlin5"));
    EXPECT_EQ(store.readConverterFolder(), 1);
    EXPECT_EQ(store.ConverterFolder, QStringLiteral("/opt/dexlin5"));
    EXPECT_EQ(store.readConverterPath(), 0);
}

} // namespace
