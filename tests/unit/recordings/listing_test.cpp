// Which files the recordings list shows, the texts of its columns, and the
// order of its rows.

#include "recordingsworld.h"

#include "recorder/recordings/recordingentry.h"

#include <QDir>

using namespace recorder;

namespace {

// Names are collected in the current row order, so a comparison checks order as well as content.
QStringList names(const RecordingRows& rows) {
    QStringList out;
    for (const RecordingRow& r : rows.rows)
        out << r.entry.name;
    return out;
}

// Builds an entry with no file behind it; the extension comes from the same entryExtension the
// listing uses, and a larger secondsAgo makes the entry older.
RecordingEntry entry(const char* name, std::uint64_t size = 0, qint64 secondsAgo = 0) {
    RecordingEntry e;
    e.name = QString::fromUtf8(name);
    e.extension = entryExtension(e.name);
    e.size = size;
    e.modified = QDateTime::currentDateTime().addSecs(-secondsAgo);
    return e;
}

} // namespace

// Only names with a recognised video extension become rows, and upper-case WMV still counts;
// c.txt, README, the bare ".mpg" and the directory e.avi are all left out.
TEST_F(RecordingsWorld, ListsVideoFilesOnlyWithTheirTypeAsWritten) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("a.WMV", 10, now.addSecs(-50));
    makeFile("b.mpeg", 10, now.addSecs(-40));
    makeFile("c.txt", 10, now.addSecs(-30));
    makeFile("d.dvd.mpg", 10, now.addSecs(-20));
    makeFile("README", 10, now.addSecs(-10));
    makeFile(".mpg", 10, now); // a leading dot is no extension
    QDir().mkpath(path("e.avi"));

    RecordingRows rows;
    ASSERT_TRUE(rows.fill(folder()));
    // d.dvd.mpg was written 20 s ago, the newest of the three listed files, so it comes first; its
    // type is only the text after the last dot.
    EXPECT_EQ(names(rows), (QStringList{"d.dvd.mpg", "b.mpeg", "a.WMV"})) << "newest first";
    EXPECT_EQ(rows.rows[0].entry.extension, "mpg");
    EXPECT_EQ(rows.rows[1].entry.extension, "mpeg");
    EXPECT_EQ(rows.rows[2].entry.extension, "WMV");
}

// A failed fill returns false and empties rows that an earlier fill had filled.
TEST_F(RecordingsWorld, AFolderThatCannotBeListedFillsNothing) {
    RecordingRows rows;
    makeFile("a.mpg");
    ASSERT_TRUE(rows.fill(folder()));
    EXPECT_FALSE(rows.fill(folder() + QStringLiteral("/missing")));
    EXPECT_TRUE(rows.rows.empty());
}

// The extension is the text after the last dot, or empty when the dot is first or last; to be
// listed the extension must be one of the recognised ones, so mkv is refused, and ".hidden.wmv"
// counts because a later dot gives "wmv".
TEST(RecordingColumns, ExtensionRules) {
    const struct {
        const char* name;
        const char* extension;
        bool listed;
    } cases[] = {
        {"clip.mp4", "mp4", true},    {"clip.MP4", "MP4", true},  {"x.mpgx", "mpgx", true},
        {"a.b.avi", "avi", true},     {"clip", "", false},        {".wmv", "", false},
        {".hidden.wmv", "wmv", true}, {"clip.mkv", "mkv", false}, {"clip.", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entryExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension));
        EXPECT_EQ(isListedRecordingName(QString::fromUtf8(c.name)), c.listed);
    }
}

// Bytes are divided by 1048576 and shown with three decimals: 1572864 is 1.500, 1048575 rounds up
// to 1.000 rather than 0.999, and 3 << 30 is 3072.000.
TEST(RecordingColumns, SizeInMegabytesWithThreeDecimals) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {1572864, "1.500"},
        {0, "0.000"},
        {1048575, "1.000"},
        {3ull << 30, "3072.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// The text is a short month name, a slash, a two-digit day, then 24-hour hh:mm; with the year
// dropped, Dec/31 2025 sorts among 2026 dates by text alone.
TEST(RecordingColumns, ModifiedShowsMonthDayAndTimeWithoutYear) {
    const struct {
        QDateTime when;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 5), QTime(14, 7)), "Mar/05 14:07"},
        {QDateTime(QDate(2025, 12, 31), QTime(9, 5)), "Dec/31 09:05"},
        {QDateTime(QDate(2026, 1, 10), QTime(0, 0)), "Jan/10 00:00"},
        {QDateTime(QDate(2026, 7, 22), QTime(23, 59)), "Jul/22 23:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modifiedText(c.when), QString::fromLatin1(c.text));
}

// Each click sorts one way and never toggles; name and type ignore case (B.mpg between a and c,
// MP4 before mpg), size goes by bytes (2 MB, 100 MB, 1 GB, 3 GB), and modified runs from newest to
// oldest (10 s to 40 s ago).
TEST(RecordingColumns, ColumnClicksSortTheSameWayEveryTime) {
    RecordingRows rows;
    for (const RecordingEntry& e :
         {entry("c.wmv", 3ull << 30, 30), entry("a.avi", 2ull << 20, 10),
          entry("B.mpg", 1ull << 30, 20), entry("d.MP4", 100ull << 20, 40)})
        rows.rows.push_back(RecordingRow{e});
    const struct {
        int column;
        QStringList order;
    } cases[] = {
        {ColumnFileName, {"a.avi", "B.mpg", "c.wmv", "d.MP4"}},
        {ColumnType, {"a.avi", "d.MP4", "B.mpg", "c.wmv"}},
        {ColumnSize, {"a.avi", "d.MP4", "B.mpg", "c.wmv"}},
        {ColumnModified, {"a.avi", "B.mpg", "c.wmv", "d.MP4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        rows.sortBy(c.column);
        EXPECT_EQ(names(rows), c.order);
        rows.sortBy(c.column); // no toggling
        EXPECT_EQ(names(rows), c.order);
    }
    // The DVD size column holds nothing: the order stays.
    const QStringList before = names(rows);
    // Sorting by the DVD size column leaves the order exactly as it was.
    rows.sortBy(ColumnDvdSize);
    EXPECT_EQ(names(rows), before);
}

// A row is chosen when it is selected or drop-highlighted; chosen lists indexes in ascending
// order, and firstChosen is -1 when none is chosen.
TEST(RecordingColumns, ChosenRowsAreSelectedOrMarkedInRowOrder) {
    RecordingRows rows;
    for (const char* n : {"a.mpg", "b.mpg", "c.mpg", "d.mpg"})
        rows.rows.push_back(RecordingRow{entry(n)});
    EXPECT_EQ(rows.firstChosen(), -1);
    rows.rows[3].selected = true;
    rows.rows[1].dropHilited = true;
    EXPECT_EQ(rows.chosen(), (std::vector<int>{1, 3}));
    EXPECT_EQ(rows.firstChosen(), 1);
}

// Runs are inclusive first-to-last pairs of adjacent selected rows; a drop highlight alone does
// not count here, unlike in chosen(). For example, "x.xx.x" gives {0,0}, {2,3} and {5,5}.
TEST(RecordingColumns, SelectedRowsGoToTheWindowAsRunsOfAdjacentRows) {
    const struct {
        const char* selected; // one character per row: 'x' selected, 'd' marked only
        std::vector<RowRun> runs;
    } cases[] = {
        {"", {}},
        {"....", {}},
        {"xxxx", {{0, 3}}},
        {"x.xx.x", {{0, 0}, {2, 3}, {5, 5}}},
        {".xxx.", {{1, 3}}},
        {"xdx", {{0, 0}, {2, 2}}}, // the DVD start's mark is no selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        RecordingRows rows;
        for (const char* p = c.selected; *p; ++p) {
            RecordingRow row{entry("a.mpg")};
            row.selected = *p == 'x';
            row.dropHilited = *p == 'd';
            rows.rows.push_back(row);
        }
        EXPECT_EQ(rows.selectedRuns(), c.runs);
    }
}
