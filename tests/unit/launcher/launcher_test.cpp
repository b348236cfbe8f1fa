// The launcher's settings check: the template, the user mark, the profile rule.

#include "launcher/launcher.h"

#include "recorder/core/settingsformat.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace launcher;
using testsupport::TempWorld;

namespace {

TEST(LauncherProfile, FoldersUnderAHomeCount) {
    struct Case {
        const char* folder;
        const char* home;
        bool under;
    } cases[] = {
        {"/home/ann/apps/Pellora Video Capture", "/home/ann", true},
        {"/HOME/ann/pv", "/root", true}, // any letter case
        {"/mnt/Home/pv", "/root", true},
        {"/mnt/homestead/pv", "/root", false},
        {"/data/home/bob/pv", "/root", true},
        {"/root/pv", "/root", true}, // the user's own home, wherever it is
        {"/root", "/root", true},
        {"/rootfs/pv", "/root", false},
        {"/opt/pellora", "/root", false},
        {"/opt/pellora", "/", false},
        {"/opt/homes/pv", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(underUserProfile(QString::fromLatin1(c.folder), QString::fromLatin1(c.home)),
                  c.under)
            << c.folder << " home " << c.home;
}

TEST(LauncherUserLine, TheLastLineWithTheKeyCounts) {
    struct Case {
        QByteArray text;
        int number;
    } cases[] = {
        {"", 0},
        {"Hide: 1\r\nAudio Only: 0\r\n", 0},
        {"User: 0\r\nMonitor: 1\r\n", 0},
        {"User: 0\r\nnotice\r\nUser: 1\r\n", 1},
        {"User: 1\r\nUser: 0\r\n", 0},
        {"User: 7", 7}, // a last line without a line end still counts
        {"xxUser: 3 tail\n", 3},
        // A line of 300 characters is read in two parts; the key in the
        // second one still counts.
        {QByteArray(260, 'a') + "User: 4\r\n", 4},
        // ... but a key split between two parts does not.
        {QByteArray(252, 'a') + "User: 5\r\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lastUserNumber(c.text), c.number) << c.text.left(40).toStdString();
}

class LauncherSettingsTest : public ::testing::Test {
protected:
    QString path() const { return world.programFolder() + QStringLiteral("/Settings.ini"); }
    QByteArray bytes() const { return TempWorld::readFile(path()); }
    TempWorld world;
};

TEST_F(LauncherSettingsTest, MissingFileGetsTheTemplate) {
    QFile::remove(path());
    EXPECT_EQ(ensureSettingsTemplate(path()), SettingsCheck::Written);
    const QByteArray written = bytes();
    EXPECT_EQ(written, recorder::firstRunTemplateText().toLatin1());
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 2 + 48 + 3);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[2], "Recording Folder: \r");
    EXPECT_EQ(lines[12], "Max File Time: 7200\r");
    EXPECT_EQ(lines[49], "KeepAlive: 0\r");
    EXPECT_EQ(lines[50], "\r");
    EXPECT_EQ(lines[51], QByteArray(53, '*') + '\r');
    EXPECT_EQ(lines.last(), QByteArray(recorder::kSettingsNotice));

    // An existing file is left alone.
    ASSERT_TRUE(TempWorld::writeFile(path(), "mine"));
    EXPECT_EQ(ensureSettingsTemplate(path()), SettingsCheck::Existed);
    EXPECT_EQ(bytes(), "mine");

    // A folder that cannot hold it.
    EXPECT_EQ(ensureSettingsTemplate(world.root() + QStringLiteral("/no/such/Settings.ini")),
              SettingsCheck::Failed);
}

TEST_F(LauncherSettingsTest, UserMarkIsAddedOnceAndOnlyUnderAProfile) {
    QFile::remove(path());
    ASSERT_EQ(ensureSettingsTemplate(path()), SettingsCheck::Written);
    const QByteArray original = bytes();

    EXPECT_FALSE(markUserInstallation(path(), false));
    EXPECT_EQ(bytes(), original);

    EXPECT_TRUE(markUserInstallation(path(), true));
    EXPECT_EQ(bytes(), original + "\r\nUser: 1\r\n");
    EXPECT_FALSE(markUserInstallation(path(), true));
    EXPECT_EQ(bytes(), original + "\r\nUser: 1\r\n");

    // A file that already ends its last line gets no empty line.
    ASSERT_TRUE(TempWorld::writeFile(path(), "User: 0\r\n"));
    EXPECT_TRUE(markUserInstallation(path(), true));
    EXPECT_EQ(bytes(), "User: 0\r\nUser: 1\r\n");
}

} // namespace
