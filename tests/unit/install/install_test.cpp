// `cmake --install` into a temporary prefix: the program folder with every
// program, shipped file, folder and link of the build, the launcher command,
// the desktop entry and its icon.

#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"
#include "tests/unit/install/installtree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using testsupport::builtProgramFolder;
using testsupport::isElfProgram;
using testsupport::TempWorld;

namespace {

// The keys and values of a desktop entry's [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString& path) {
    // Reads only the [Desktop Entry] group: any line starting with a bracket switches groups.
    // Within the group, the key is the text before the first '=' and the value is everything after
    // it, so values may contain '='. A later duplicate key replaces an earlier one.
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& raw : TempWorld::readFile(path).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            inGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inGroup && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

// The build is installed once for the whole suite into a temporary prefix, and every test reads
// that one tree. SetUp fails each test with cmake's output if the install did not succeed.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        // A prefix with a space, as an installation under a user's folder may have.
        prefix = dir->path() + QStringLiteral("/Pellora prefix");
        result = new installtest::InstallResult(installtest::installBuild(prefix));
    }
    static void TearDownTestSuite() {
        delete result;
        delete dir;
    }
    void SetUp() override { ASSERT_EQ(result->exitCode, 0) << result->output.toStdString(); }
    static QString programFolder() {
        return prefix + u'/' + QLatin1String(installtest::kProgramFolder);
    }

    // Static members keep the temporary folder and the install result alive across tests;
    // TearDownTestSuite releases them.
    static inline QTemporaryDir* dir = nullptr;
    static inline QString prefix;
    static inline installtest::InstallResult* result = nullptr;
};

TEST_F(Installed, EveryProgramOfTheBuildIsInTheProgramFolder) {
    int programs = 0;
    // Every ELF file in the build's program folder must appear, executable and under the same
    // name, in the installed program folder.
    for (const QFileInfo& built : QDir(builtProgramFolder()).entryInfoList(QDir::Files)) {
        if (!isElfProgram(built))
            continue;
        ++programs;
        const QFileInfo installed(programFolder() + u'/' + built.fileName());
        EXPECT_TRUE(installed.isFile() && installed.isExecutable())
            << built.fileName().toStdString();
    }
    // The five programs and the stand-ins beside them.
    EXPECT_GE(programs, 10);
    // Named programs are checked as well, so the test still fails if the build folder holds fewer
    // programs than expected.
    for (const char* name : {"PelloraVideo", "schedule", "Brisco", "PLQ", "tembas", "reg",
                             "vcredist_x86", "PLQapx", "Rekovo", "Hushel"})
        EXPECT_TRUE(QFileInfo(programFolder() + u'/' + QLatin1String(name)).isExecutable()) << name;
}

// Shipped files are the build's, byte for byte and with their permissions;
// links and empty folders are there as the recorder expects them.
TEST_F(Installed, ShippedFilesLinksAndFolders) {
    for (const char* name :
         {"Settings.ini", "SettingsIni.ini", "schedule.log", "settings_br.ini", "websites.txt",
          "registerw", "registeru", "Codecs.txt", "sound1.wav", "camera1.wav", "user_guide_plq.htm",
          "AudioTest_2.wav", "sound", "runtime-packages.txt", "SchedulerHelp.html"}) {
        // Each shipped file must exist and match the built file's bytes and executable bit.
        SCOPED_TRACE(name);
        const QString built = builtProgramFolder() + u'/' + QLatin1String(name);
        const QString installed = programFolder() + u'/' + QLatin1String(name);
        ASSERT_TRUE(QFileInfo::exists(installed));
        EXPECT_EQ(TempWorld::readFile(installed), TempWorld::readFile(built));
        EXPECT_EQ(QFileInfo(installed).isExecutable(), QFileInfo(built).isExecutable());
    }
    struct Link {
        const char* name;
        QString target;
    } links[] = {
        {"iexplore", programFolder() + QStringLiteral("/Brisco")},
        {"ffmpeg", QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).canonicalFilePath()},
        {"DA/dvdauthor", QFileInfo(QStringLiteral("/usr/bin/dvdauthor")).canonicalFilePath()}};
    // Both sides are canonicalized, so a link counts as correct when it reaches the right file,
    // even through a chain of system links.
    for (const Link& link : links) {
        const QFileInfo info(programFolder() + u'/' + QLatin1String(link.name));
        EXPECT_TRUE(info.isSymLink()) << link.name;
        EXPECT_EQ(info.canonicalFilePath(), QFileInfo(link.target).canonicalFilePath())
            << link.name;
    }
    for (const char* folder : {"DA", "Bin", "Codec Data"})
        EXPECT_TRUE(QFileInfo(programFolder() + u'/' + QLatin1String(folder)).isDir()) << folder;
}

// The desktop entry starts the installed launcher, whatever the prefix holds;
// its icon is installed under the name it gives; the command starts the same.
TEST_F(Installed, DesktopEntryIconAndCommandNameTheLauncher) {
    const QString entryPath =
        prefix + QStringLiteral("/share/applications/pellora-video-capture.desktop");
    ASSERT_TRUE(QFileInfo::exists(entryPath));
    const QMap<QString, QString> entry = desktopEntry(entryPath);
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Pellora Video Capture"));
    const QString launcher = programFolder() + QStringLiteral("/PLQ");
    // The prefix holds a space, so Exec must quote the launcher path to keep it one argument.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), u'"' + launcher + u'"');
    EXPECT_TRUE(QFileInfo(launcher).isExecutable());
    EXPECT_EQ(entry.value(QStringLiteral("Path")), programFolder());
    const QString icon = entry.value(QStringLiteral("Icon"));
    ASSERT_FALSE(icon.isEmpty());
    // The Icon value is a name, not a path; both the scalable and the 32x32 icon must exist under
    // that name and be larger than 100 bytes.
    for (const QString& file :
         {QStringLiteral("scalable/apps/%1.svg"), QStringLiteral("32x32/apps/%1.png")}) {
        const QString path = prefix + QStringLiteral("/share/icons/hicolor/") + file.arg(icon);
        EXPECT_GT(QFileInfo(path).size(), 100) << path.toStdString();
    }
    const QFileInfo command(prefix + QStringLiteral("/bin/pellora-video-capture"));
    // The command in bin must be a link that resolves to the same launcher as the desktop entry.
    EXPECT_TRUE(command.isSymLink());
    EXPECT_EQ(command.canonicalFilePath(), QFileInfo(launcher).canonicalFilePath());
}

// The installed programs need nothing of the build tree.
TEST_F(Installed, ProgramsDoNotReferToTheBuildTree) {
    for (const QFileInfo& info : QDir(programFolder()).entryInfoList(QDir::Files)) {
        if (!isElfProgram(info))
            continue;
        // readelf -d prints the dynamic section, where a run path into the build tree would show
        // up; each program gets ten seconds.
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), info.filePath()});
        ASSERT_TRUE(readelf.waitForFinished(10000));
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        EXPECT_FALSE(dynamic.contains(QStringLiteral(PELLORA_BINARY_DIR)))
            << info.fileName().toStdString() << ":\n"
            << dynamic.toStdString();
    }
}

// Staged for a package (DESTDIR): the files land under the stage, the entry
// names the final place.
TEST(StagedInstall, EntryNamesThePrefixNotTheStage) {
    // DESTDIR redirects the files into the stage, while /opt/pellora stays the prefix that the
    // installed files name.
    QTemporaryDir stage;
    const installtest::InstallResult staged =
        installtest::installBuild(QStringLiteral("/opt/pellora"), stage.path());
    ASSERT_EQ(staged.exitCode, 0) << staged.output.toStdString();
    EXPECT_TRUE(
        QFileInfo(stage.path() + QStringLiteral("/opt/pellora/lib/pellora-video-capture/PLQ"))
            .isExecutable());
    // Nothing may land at the real prefix.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/opt/pellora/lib/pellora-video-capture/PLQ")));
    const QMap<QString, QString> entry = desktopEntry(
        stage.path() +
        QStringLiteral("/opt/pellora/share/applications/pellora-video-capture.desktop"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")),
              QStringLiteral("\"/opt/pellora/lib/pellora-video-capture/PLQ\""));
    // The command link resolves to the launcher inside the stage.
    EXPECT_EQ(QFileInfo(stage.path() + QStringLiteral("/opt/pellora/bin/pellora-video-capture"))
                  .canonicalFilePath(),
              QFileInfo(stage.path() + QStringLiteral("/opt/pellora/lib/pellora-video-capture/PLQ"))
                  .canonicalFilePath());
}

} // namespace
