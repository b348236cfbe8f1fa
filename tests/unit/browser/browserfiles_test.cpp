// "settings_br.ini" and "websites.txt": their layout, reading, writing, and
// the saved links added and deleted.

#include "browser/browsersettings.h"
#include "browser/datafolder.h"
#include "browser/savedlinks.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace browser;
using testsupport::TempWorld;

namespace {

// The exact bytes of the template: CRLF line ends and empty values after "OpenUrl: " and "wndPos:
// ". Tests build expected files by replacing those two keys.
const QByteArray kTemplate = "Brisco Settings -- Do not delete or alter\r\n"
                             "*****************************************************\r\n"
                             "OpenUrl: \r\n"
                             "wndPos: \r\n"
                             "*****************************************************\r\n"
                             "Brisco by Norwend.\r\n";

// Each test gets a fresh world and a data folder named Vantor under its root; both file paths come
// from browserFiles for that folder.
class BrowserFilesTest : public ::testing::Test {
protected:
    QString folder() const { return world.root() + QStringLiteral("/Vantor"); }
    QString settingsPath() const { return browserFiles(folder()).settingsPath; }
    QString linksPath() const { return browserFiles(folder()).linksPath; }
    // ASSERT in SetUp stops the test if the folder cannot be made, so no test runs without it.
    void SetUp() override { ASSERT_TRUE(setUpDataFolder(folder())); }

    TempWorld world;
};

TEST_F(BrowserFilesTest, FilesLiveInTheDataFolder) {
    EXPECT_EQ(settingsPath(), folder() + QStringLiteral("/settings_br.ini"));
    EXPECT_EQ(linksPath(), folder() + QStringLiteral("/websites.txt"));
    // The app data folder follows the XDG data home that TempWorld set to its temporary home.
    EXPECT_EQ(recorderAppDataFolder(), world.home() + QStringLiteral("/.local/share/Vantor"));
}

// A plain file named "file" makes "file/Vantor" impossible to create. setUpDataFolder then returns
// false and shows one message that names the path.
TEST_F(BrowserFilesTest, DataFolderThatCannotBeMade) {
    TempWorld::writeFile(world.root() + QStringLiteral("/file"), "x");
    const QString blocked = world.root() + QStringLiteral("/file/Vantor");
    EXPECT_FALSE(setUpDataFolder(blocked));
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot setup Vantor folder ") + blocked});
    // An existing folder is fine.
    world.clearShownMessages();
    // A folder that already exists counts as set up: true, and no message.
    EXPECT_TRUE(setUpDataFolder(folder()));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

// settingsText of empty settings must equal both kTemplate and the shipped resource, so neither
// can change without the other.
TEST_F(BrowserFilesTest, TemplateIsTheShippedFile) {
    EXPECT_EQ(settingsText({}), kTemplate);
    QFile shipped(QStringLiteral(PELLORA_SOURCE_DIR "/recorder/resources/settings_br.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), kTemplate);
}

TEST_F(BrowserFilesTest, SettingsLayoutAndValues) {
    const BrowserSettings written{QStringLiteral("http://www.example.org/a b?c=1"),
                                  QStringLiteral("10,20,800,600")};
    // Each value follows its key's space directly, and the rest of the template stays byte for
    // byte.
    EXPECT_EQ(settingsText(written),
              QByteArray(kTemplate)
                  .replace("OpenUrl: ", "OpenUrl: http://www.example.org/a b?c=1")
                  .replace("wndPos: ", "wndPos: 10,20,800,600"));
    const BrowserSettings read = parseSettings(settingsText(written));
    EXPECT_EQ(read.OpeningPage, written.OpeningPage);
    EXPECT_EQ(read.WindowPlacement, written.WindowPlacement);

    // parseSettings finds a key anywhere in a line, with LF or CRLF ends, and keeps the last of
    // repeated keys. The value is the rest of the line, so a second key on the same line becomes
    // part of the first value. OpenUrl is cut to 4095 characters and wndPos to 199, and keys must
    // match letter case exactly.
    struct Case {
        QByteArray bytes;
        QString openingPage, placement;
    } cases[] = {
        {"OpenUrl: a.example\nwndPos: 1,2,3,4\n", "a.example", "1,2,3,4"}, // LF only
        {"junk OpenUrl: a.example\r\n", "a.example", ""},                  // anywhere in a line
        {"wndPos: 1,2,3,4\r\nwndPos: 5,6,7,8", "", "5,6,7,8"},             // the last one counts
        {"OpenUrl: x.example wndPos: 9,9,9,9\r\n", "x.example wndPos: 9,9,9,9", ""},
        {"openurl: a.example\r\nWndPos: 1,2,3,4\r\n", "", ""}, // keys are exact
        {"OpenUrl: " + QByteArray(5000, 'a'), QString(4095, u'a'), ""},
        {"wndPos: " + QByteArray(300, '1'), "", QString(199, u'1')},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const BrowserSettings s = parseSettings(c.bytes);
        EXPECT_EQ(s.OpeningPage, c.openingPage) << c.bytes.left(60).toStdString();
        EXPECT_EQ(s.WindowPlacement, c.placement) << c.bytes.left(60).toStdString();
    }
}

// A missing file is written from the template, the settings are cleared to empty, and the result
// is Created with no message. A file that is there gives Read and its values.
TEST_F(BrowserFilesTest, MissingSettingsGetTheTemplate) {
    BrowserSettings s{QStringLiteral("keep"), QStringLiteral("keep")};
    EXPECT_EQ(readSettings(settingsPath(), s), SettingsRead::Created);
    EXPECT_EQ(TempWorld::readFile(settingsPath()), kTemplate);
    EXPECT_TRUE(s.OpeningPage.isEmpty());
    EXPECT_TRUE(s.WindowPlacement.isEmpty());
    EXPECT_TRUE(world.shownMessages().isEmpty());

    TempWorld::writeFile(
        settingsPath(), settingsText({QStringLiteral("a.example"), QStringLiteral("1,2,300,400")}));
    EXPECT_EQ(readSettings(settingsPath(), s), SettingsRead::Read);
    EXPECT_EQ(s.OpeningPage, QStringLiteral("a.example"));
    EXPECT_EQ(s.WindowPlacement, QStringLiteral("1,2,300,400"));
}

// With the folder missing, reading gives Unavailable and saving gives false. Each shows its own
// message, in this order, and neither creates the file.
TEST_F(BrowserFilesTest, SettingsThatCannotBeHad) {
    const QString nowhere = world.root() + QStringLiteral("/missing/settings_br.ini");
    BrowserSettings s;
    EXPECT_EQ(readSettings(nowhere, s), SettingsRead::Unavailable);
    EXPECT_TRUE(s.OpeningPage.isEmpty());
    EXPECT_FALSE(saveSettings(nowhere, s));
    EXPECT_EQ(
        world.shownMessages(),
        (QStringList{
            QStringLiteral("Cannot open file ") + nowhere,
            QStringLiteral("Cannot find or open file %1. Cannot save settings").arg(nowhere)}));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// Old content longer than the new is gone after saving, so the file is truncated. The folder then
// holds only settings_br.ini, with no other file left beside it.
TEST_F(BrowserFilesTest, SavingReplacesTheWholeFile) {
    TempWorld::writeFile(settingsPath(), "old text that is much longer than the new one\r\n" +
                                             kTemplate + kTemplate);
    ASSERT_TRUE(
        saveSettings(settingsPath(), {QStringLiteral("b.example"), QStringLiteral("0,0,0,0")}));
    EXPECT_EQ(TempWorld::readFile(settingsPath()),
              settingsText({QStringLiteral("b.example"), QStringLiteral("0,0,0,0")}));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              QStringList{QStringLiteral("settings_br.ini")});
}

// Only lines that hold a dot are listed, in file order and with duplicates kept. Empty, blank and
// dotless lines are dropped, a last line without its line end still counts, and each line is cut
// to 4095 characters ("x." plus 5000 y's gives 4095). A missing file gives an empty list.
TEST_F(BrowserFilesTest, ListShowsLinesWithADot) {
    const QByteArray file = "http://a.example/\r\n"
                            "\r\n"
                            "no-dot\r\n"
                            "b.example\n"
                            "   \r\n"
                            "http://a.example/\r\n"
                            "c.example";
    EXPECT_EQ(savedLinksFrom(file),
              (QStringList{"http://a.example/", "b.example", "http://a.example/", "c.example"}));
    EXPECT_EQ(savedLinksFrom("x." + QByteArray(5000, 'y') + "\r\n").first().size(), 4095);
    EXPECT_TRUE(loadSavedLinks(world.root() + QStringLiteral("/none.txt")).isEmpty());
}

TEST_F(BrowserFilesTest, OpenedAddressIsSavedOnce) {
    TempWorld::writeFile(linksPath(), "");
    EXPECT_EQ(saveLink(linksPath(), QStringLiteral("http://a.example/page")), LinkSave::Added);
    EXPECT_EQ(saveLink(linksPath(), QStringLiteral("http://a.example/page")), LinkSave::Known);
    // A shorter address held in a saved one counts as saved.
    EXPECT_EQ(saveLink(linksPath(), QStringLiteral("a.example")), LinkSave::Known);
    EXPECT_EQ(saveLink(linksPath(), QStringLiteral("b.example")), LinkSave::Added);
    EXPECT_EQ(TempWorld::readFile(linksPath()), "http://a.example/page\r\nb.example\r\n");
}

// A last line without its line end gets CRLF before the new link. A missing file is created, but a
// missing folder gives NotSaved.
TEST_F(BrowserFilesTest, SavingStartsANewLine) {
    // The last line without its line end, and a missing file.
    TempWorld::writeFile(linksPath(), "a.example");
    EXPECT_EQ(saveLink(linksPath(), QStringLiteral("b.example")), LinkSave::Added);
    EXPECT_EQ(TempWorld::readFile(linksPath()), "a.example\r\nb.example\r\n");
    QFile::remove(linksPath());
    EXPECT_EQ(saveLink(linksPath(), QStringLiteral("c.example")), LinkSave::Added);
    EXPECT_EQ(TempWorld::readFile(linksPath()), "c.example\r\n");
    EXPECT_EQ(saveLink(world.root() + QStringLiteral("/missing/websites.txt"),
                       QStringLiteral("c.example")),
              LinkSave::NotSaved);
}

// Lines equal to the link go, whether they end in CRLF, LF or nothing, while a longer line that
// starts with it stays. The rest, including the empty line, is written back with CRLF after each
// line, and no websites1.txt is left behind.
TEST_F(BrowserFilesTest, DeletingRemovesEveryEqualLine) {
    TempWorld::writeFile(linksPath(), "a.example\r\n"
                                      "b.example\r\n"
                                      "a.example\n"
                                      "\r\n"
                                      "a.example/more\r\n"
                                      "c.example\r\n"
                                      "a.example");
    ASSERT_TRUE(deleteLink(linksPath(), QStringLiteral("a.example")));
    EXPECT_EQ(TempWorld::readFile(linksPath()), "b.example\r\n\r\na.example/more\r\nc.example\r\n");
    EXPECT_EQ(loadSavedLinks(linksPath()),
              (QStringList{"b.example", "a.example/more", "c.example"}));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/websites1.txt")));

    // Deleting what is not there changes nothing; a missing file is reported.
    ASSERT_TRUE(deleteLink(linksPath(), QStringLiteral("z.example")));
    EXPECT_EQ(loadSavedLinks(linksPath()),
              (QStringList{"b.example", "a.example/more", "c.example"}));
    QFile::remove(linksPath());
    // With the file gone, deleteLink returns false and does not create the file.
    EXPECT_FALSE(deleteLink(linksPath(), QStringLiteral("b.example")));
    EXPECT_FALSE(QFileInfo::exists(linksPath()));
}

// The two high bytes in the first line are not valid text, yet that line comes back byte for byte
// after another line is deleted.
TEST_F(BrowserFilesTest, DeletingKeepsOtherLinesBytes) {
    // A line that is not text of the locale's character set stays as it was.
    const QByteArray odd = "http://\xff\xfe.example/\r\n";
    TempWorld::writeFile(linksPath(), odd + "a.example\r\n");
    ASSERT_TRUE(deleteLink(linksPath(), QStringLiteral("a.example")));
    EXPECT_EQ(TempWorld::readFile(linksPath()), odd);
}

} // namespace
