// The list's commands on chosen rows: play with its fall-backs, rename,
// delete, the folders and the MPEG player's argument.

#include "recordingsworld.h"

#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/recordings/listcommands.h"

#include <QFile>

using namespace recorder;

// With no row chosen, play, delete and rename each show the same message once, giving three in
// all; no delete question appears among them, so the queued "yes" goes unused, a.mpg survives and
// nothing is opened.
TEST_F(RecordingsWorld, CommandsNeedAChosenRow) {
    makeFile("a.mpg");
    RecordingRows rows = rowsChoosing({});
    world.answer({"yes"});
    playFile(shell, rows);
    deleteFiles(rows);
    changeFileName(rows, [](const QString&) { return std::optional<QString>("x.mpg"); });
    EXPECT_EQ(world.shownMessages(), QStringList(3, "No items selected"));
    EXPECT_TRUE(QFile::exists(path("a.mpg")));
    EXPECT_TRUE(opened.isEmpty());
}

// Play tries three targets in turn: it opens the file itself, then starts the media player under
// the programs folder with the file, then opens the recording folder; `openable` and `startWorks`
// switch off the earlier steps one at a time.
TEST_F(RecordingsWorld, PlayOpensTheFirstChosenFileThenFallsBack) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("new.wmv", 10, now);
    makeFile("old.mpg", 10, now.addSecs(-60));
    // Rows are filled newest first, so new.wmv is the first chosen row and is the file that plays.
    const RecordingRows rows = rowsChoosing({"new.wmv", "old.mpg"});
    const QString file = path("new.wmv");
    const QString player =
        settingsStore().ProgramFilesFolder + QStringLiteral("/Windows Media Player/wmplayer");

    // `openable` is empty here, so every open succeeds and the first try wins; the played file
    // becomes the recording path and the panel status names it.
    ListOutcome out = playFile(shell, rows);
    EXPECT_TRUE(out.closeList);
    EXPECT_EQ(recordingState().RecordingPath, file);
    EXPECT_EQ(panelStatus, QStringList{"Play: new.wmv"});
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_TRUE(started.isEmpty());

    // No default player: the media player of the programs folder.
    opened.clear();
    // Only "nothing" can be opened now, so opening the file fails; `opened` still records that
    // attempt, and play moves on to starting the player.
    openable = {QStringLiteral("nothing")};
    playFile(shell, rows);
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(started, QStringList{player + "|" + file});

    // Neither: the recording folder.
    opened.clear();
    started.clear();
    // With starts failing as well, play opens the folder after the file, so `opened` holds both,
    // in that order.
    startWorks = false;
    playFile(shell, rows);
    EXPECT_EQ(opened, (QStringList{file, folder()}));
    EXPECT_TRUE(world.shownMessages().isEmpty()) << "the fall-backs are silent";
}

// Each case renames clip.mpg from freshly filled rows; a refusal must keep the file, the row's
// name and other.mpg intact, and must show one message.
TEST_F(RecordingsWorld, RenameKeepsTheFolderAndRefusesBadNames) {
    makeFile("clip.mpg");
    makeFile("other.mpg");
    const struct {
        const char* newName;
        bool renamed;
    } cases[] = {
        {"", false},            // no name
        {"other.mpg", false},   // would replace another recording
        {"../clip.mpg", false}, // would leave the folder
        {"sub/clip.mpg", false},
        {"holiday.mpg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        world.clearShownMessages();
        RecordingRows rows = rowsChoosing({"clip.mpg"});
        QString asked;
        // The asker receives the current name, and whatever it returns is taken as the new name.
        const ListOutcome out = changeFileName(rows, [&](const QString& current) {
            asked = current;
            return std::optional<QString>(QString::fromUtf8(c.newName));
        });
        EXPECT_EQ(asked, "clip.mpg");
        // firstChosen gives the index of the row that was renamed, and that row must carry the new
        // name in place.
        const int row = rows.firstChosen();
        if (c.renamed) {
            EXPECT_TRUE(out.rowsChanged);
            EXPECT_EQ(rows.rows[size_t(row)].entry.name, "holiday.mpg");
            EXPECT_TRUE(QFile::exists(path("holiday.mpg")));
            EXPECT_FALSE(QFile::exists(path("clip.mpg")));
            EXPECT_TRUE(world.shownMessages().isEmpty());
        } else {
            EXPECT_FALSE(out.rowsChanged);
            EXPECT_EQ(rows.rows[size_t(row)].entry.name, "clip.mpg");
            EXPECT_EQ(world.shownMessages(), QStringList{"Could not rename file"});
            EXPECT_TRUE(QFile::exists(path("clip.mpg")));
            // other.mpg still has makeFile's default 100 bytes, which shows the refused rename did
            // not write over it.
            EXPECT_EQ(TempWorld::readFile(path("other.mpg")).size(), 100);
        }
    }
}

TEST_F(RecordingsWorld, RenameCancelledChangesNothing) {
    makeFile("clip.mpg");
    RecordingRows rows = rowsChoosing({"clip.mpg"});
    // Cancelling means the asker returns no value: nothing is renamed and no message is shown.
    const ListOutcome out = changeFileName(rows, [](const QString&) { return std::nullopt; });
    EXPECT_FALSE(out.rowsChanged);
    EXPECT_TRUE(QFile::exists(path("clip.mpg")));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

// Three of the four files are chosen, and the question names that count; "no" deletes nothing and
// asks for no refill, while "yes" deletes only the chosen files and asks the list to refill.
TEST_F(RecordingsWorld, DeleteAsksWithTheCountAndRefills) {
    for (const char* n : {"a.mpg", "b.wmv", "c.avi", "d.mp4"})
        makeFile(QString::fromLatin1(n));
    const RecordingRows rows = rowsChoosing({"a.mpg", "b.wmv", "c.avi"});

    world.answer({"no"});
    EXPECT_FALSE(deleteFiles(rows).refill);
    EXPECT_TRUE(QFile::exists(path("a.mpg")));

    world.answer({"yes"});
    EXPECT_TRUE(deleteFiles(rows).refill);
    // The question is shown for both answers, hence two identical messages.
    EXPECT_EQ(world.shownMessages(), QStringList(2, "Permanently delete 3 file(s) ?"));
    for (const char* n : {"a.mpg", "b.wmv", "c.avi"})
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(n)))) << n;
    EXPECT_TRUE(QFile::exists(path("d.mp4")));
}

// Opening the storage folder keeps the list open and opening the still-image folder closes it;
// both open their folders through the shell, in call order.
TEST_F(RecordingsWorld, FolderCommands) {
    EXPECT_FALSE(openStorageFolder(shell).closeList);
    EXPECT_TRUE(openStillFolder(shell).closeList);
    EXPECT_EQ(opened, (QStringList{folder(), folder() + "/Still"}));
}

// The player gets the path of the first chosen row named with .mpg, so an unchosen .mpg row gives
// no argument; .mpg and .MPG count but .MpG does not, and c.dvd.mpg counts.
TEST_F(RecordingsWorld, MpegPlayerTakesTheFirstChosenMpgFile) {
    const struct {
        QStringList files; // in row order
        QStringList chosen;
        const char* played; // empty: no argument
    } cases[] = {
        {{"x.avi", "y.mpg"}, {"x.avi", "y.mpg"}, "y.mpg"},
        {{"x.avi", "y.mpg"}, {"x.avi"}, ""},
        {{"z.MpG"}, {"z.MpG"}, ""},
        {{"A.MPG", "b.mpg"}, {"A.MPG", "b.mpg"}, "A.MPG"},
        {{"c.dvd.mpg"}, {"c.dvd.mpg"}, "c.dvd.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(','));
        RecordingRows rows;
        // The rows are built in memory without files on disk, flagging as chosen the names listed
        // in `chosen`.
        for (const QString& f : c.files) {
            RecordingEntry e;
            e.name = f;
            rows.rows.push_back(RecordingRow{e, c.chosen.contains(f), false});
        }
        started.clear();
        const ListOutcome out = openMpegPlayer(shell, rows);
        EXPECT_FALSE(out.closeList);
        const QString played = QString::fromLatin1(c.played);
        // Without a played file the started entry is the bare program name; otherwise it is the
        // program and the full path joined by '|'.
        EXPECT_EQ(started,
                  QStringList{played.isEmpty() ? QStringLiteral("Mivo") : "Mivo|" + path(played)});
    }
}
