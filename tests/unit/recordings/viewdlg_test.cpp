// The saved-recordings window: its list, menu and commands, opening it once,
// and the automatic DVD start.

#include "recordingsworld.h"

#include "recorder/core/settingsstore.h"
#include "recorder/recordings/dvdauthoring.h"
#include "recorder/recordings/windows/changedlg.h"
#include "recorder/recordings/windows/makedvddlg.h"
#include "recorder/recordings/windows/recordingslist.h"
#include "recorder/recordings/windows/viewdlg.h"
#include "tests/support/programrunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>

using namespace recorder;
using testsupport::waitUntil;

// The list and DVD windows are single instances, so each test deletes them and runs pending events
// before the base teardown; the next openRecordingsList then builds a new window.
class ViewDlgWorld : public RecordingsWorld {
protected:
    void TearDown() override {
        delete ViewDlg::instance();
        delete MakeDvdDlg::instance();
        QApplication::processEvents();
        RecordingsWorld::TearDown();
    }
    // Reads column c top to bottom and expects an item in every cell.
    static QStringList column(const ViewDlg* list, int c) {
        QStringList out;
        for (int r = 0; r < list->list()->rowCount(); ++r)
            out << list->list()->item(r, c)->text();
        return out;
    }
    // Replaces the selection with whole rows through the selection model, which is where the
    // window's commands and header clicks read it from.
    static void select(ViewDlg* list, const QList<int>& rows) {
        list->list()->clearSelection();
        for (int r : rows)
            list->list()->selectionModel()->select(list->list()->model()->index(r, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
    }
};

// Only the two video files are shown, newest first; 1572864 bytes shows as 1.500, the 10-byte file
// as 0.000, and the DVD size cells stay empty.
TEST_F(ViewDlgWorld, ShowsTheFolderInFiveColumnsNewestFirst) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("a.WMV", 1572864, now.addSecs(-120));
    makeFile("b.mpeg", 10, now.addSecs(-60));
    makeFile("c.txt", 10, now);
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Pellora Video - Saved recordings");
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < 5; ++c) {
        headers << list->list()->horizontalHeaderItem(c)->text();
        widths << list->list()->columnWidth(c);
    }
    EXPECT_EQ(headers,
              (QStringList{"File Name", "Type", "Size (MB)", "Modified", "DVD size (MB)"}));
    EXPECT_EQ(widths, (QList<int>{140, 50, 70, 100, 180}));
    EXPECT_EQ(list->list()->palette().color(QPalette::Base), QColor(240, 247, 249));
    EXPECT_TRUE(list->list()->showGrid());
    EXPECT_EQ(list->list()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(list->list()->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(list->statusLine()->text(), "Saved recordings folder (" + folder() + ")");
    EXPECT_EQ(column(list, 0), (QStringList{"b.mpeg", "a.WMV"}));
    EXPECT_EQ(column(list, 1), (QStringList{"mpeg", "WMV"}));
    EXPECT_EQ(column(list, 2), (QStringList{"0.000", "1.500"}));
    EXPECT_EQ(column(list, 3)[1], modifiedText(now.addSecs(-120)));
    EXPECT_EQ(column(list, 4), (QStringList{"", ""}));
    // Opening again brings the same window.
    EXPECT_EQ(openRecordingsList(shell, nullptr, true), list);

    // The menu, as the menu bar and the right-click menu show it.
    QStringList entries;
    // Separators are skipped; "Play File " keeps its trailing space.
    for (QAction* a : list->optionsMenu()->actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Play File ", "Convert / Burn", "Change File Name",
                                    "Delete Files", "Open storage folder",
                                    "Open Still image folder", "Open MPEG Player", "DVD"}));
}

// A header click sorts the widget like sortBy and keeps the selection on its file: c.mpg moves
// from row 0 to row 2, and the size sort then gives B (1 byte), a (2) and c (3).
TEST_F(ViewDlgWorld, HeaderClicksSortAndKeepTheSelection) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("c.mpg", 3, now);
    makeFile("a.mpg", 2, now.addSecs(-10));
    makeFile("B.mpg", 1, now.addSecs(-20));
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    select(list, {0}); // c.mpg
    list->columnClicked(ColumnFileName);
    EXPECT_EQ(column(list, 0), (QStringList{"a.mpg", "B.mpg", "c.mpg"}));
    list->columnClicked(ColumnFileName);
    EXPECT_EQ(column(list, 0), (QStringList{"a.mpg", "B.mpg", "c.mpg"}));
    EXPECT_EQ(list->list()->selectionModel()->selectedRows().value(0).row(), 2);
    list->columnClicked(ColumnSize);
    EXPECT_EQ(column(list, 0), (QStringList{"B.mpg", "a.mpg", "c.mpg"}));
}

// The files are made so that size order is a to f and modified order is f to a; each case sorts by
// size, selects, sorts by another column, and checks that the same names stay selected as one
// range per run of adjacent rows.
TEST_F(ViewDlgWorld, TheSelectionFollowsTheRowsAsOneRangePerRunOfRows) {
    const QDateTime now = QDateTime::currentDateTime();
    const char* const names[] = {"f.mpg", "e.mpg", "d.mpg", "c.mpg", "b.mpg", "a.mpg"};
    for (int i = 0; i < 6; ++i) // newest first: f, e, d, c, b, a; largest last
        makeFile(QString::fromLatin1(names[i]), 10 * (6 - i), now.addSecs(-10 * i));
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    QItemSelectionModel* selection = list->list()->selectionModel();
    const auto selectedNames = [&] {
        QStringList out;
        for (const QModelIndex& index : selection->selectedRows())
            out << list->list()->item(index.row(), ColumnFileName)->text();
        out.sort();
        return out;
    };
    const struct {
        const char* what;
        QList<int> select; // rows before the click
        int column;
        QStringList selected;
        qsizetype ranges; // after the click
    } cases[] = {
        {"every row",
         {0, 1, 2, 3, 4, 5},
         ColumnFileName,
         {"a.mpg", "b.mpg", "c.mpg", "d.mpg", "e.mpg", "f.mpg"},
         1},
        {"every row, sorted again",
         {0, 1, 2, 3, 4, 5},
         ColumnSize,
         {"a.mpg", "b.mpg", "c.mpg", "d.mpg", "e.mpg", "f.mpg"},
         1},
        {"two runs", {0, 1, 3, 4}, ColumnModified, {"a.mpg", "b.mpg", "d.mpg", "e.mpg"}, 2},
        {"scattered", {0, 2, 4}, ColumnFileName, {"a.mpg", "c.mpg", "e.mpg"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->columnClicked(ColumnSize); // a, b, c, d, e, f
        select(list, c.select);
        const QStringList before = selectedNames();
        list->columnClicked(c.column);
        EXPECT_EQ(selectedNames(), before);
        EXPECT_EQ(selectedNames(), c.selected);
        // In "two runs", a, b, d and e sit at rows 5, 4, 2 and 1 after the modified sort, giving
        // the runs 1–2 and 4–5: two ranges.
        EXPECT_EQ(selection->selection().size(), c.ranges);
        // And back into the rows, as every command reads them.
        list->columnClicked(c.column);
        EXPECT_EQ(selectedNames(), c.selected);
    }
}

TEST_F(ViewDlgWorld, TheAutomaticDvdStartsMarkFollowsItsRowOnASort) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("b.mpg", 10, now);
    makeFile("a.mpg", 10, now.addSecs(-30));
    settingsStore().record.MakeDVD = 1;
    // The newest recording is no DVD recording: the start stops at its
    // message and the list stays open with that row marked.
    world.answer({"ok"});
    ViewDlg* list = openRecordingsList(shell, nullptr, false);
    // The automatic start runs later from the event loop, so the test waits up to 3 s for its
    // message.
    ASSERT_TRUE(waitUntil([&] { return !world.shownMessages().isEmpty(); }, 3000));
    ASSERT_EQ(ViewDlg::instance(), list);
    const QColor marked = list->list()->palette().color(QPalette::Active, QPalette::Highlight);
    const auto markedRows = [&] {
        QStringList out;
        for (int r = 0; r < list->list()->rowCount(); ++r)
            for (int c = 0; c < RecordingColumnCount; ++c)
                if (list->list()->item(r, c)->background().color() == marked &&
                    list->list()->item(r, c)->background().style() != Qt::NoBrush)
                    out << QStringLiteral("%1/%2").arg(r).arg(c);
        return out;
    };
    EXPECT_EQ(column(list, 0), (QStringList{"b.mpg", "a.mpg"}));
    // The marked row is painted in all five columns; after the name sort the mark moves with b.mpg
    // to row 1.
    EXPECT_EQ(markedRows(), (QStringList{"0/0", "0/1", "0/2", "0/3", "0/4"}));
    list->columnClicked(ColumnFileName);
    EXPECT_EQ(column(list, 0), (QStringList{"a.mpg", "b.mpg"}));
    EXPECT_EQ(markedRows(), (QStringList{"1/0", "1/1", "1/2", "1/3", "1/4"}));
    // The row that is no longer marked must have no foreground left on any of its cells.
    for (int c = 0; c < RecordingColumnCount; ++c)
        EXPECT_FALSE(list->list()->item(0, c)->data(Qt::ForegroundRole).isValid()) << c;
}

// After three of the four rows in name order are deleted, the list refills from the folder with
// only c.mpg; the rename then replaces both the name and the type text of that row.
TEST_F(ViewDlgWorld, DeleteRefillsAndRenameChangesTheRow) {
    for (const char* n : {"a.mpg", "b.mpg", "c.mpg", "d.mpg"})
        makeFile(QString::fromLatin1(n));
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    list->columnClicked(ColumnFileName);
    select(list, {0, 1, 3});
    world.answer({"yes"});
    list->runCommand(ViewDlg::DeleteFiles);
    EXPECT_EQ(world.shownMessages(), QStringList{"Permanently delete 3 file(s) ?"});
    EXPECT_EQ(column(list, 0), QStringList{"c.mpg"});

    select(list, {0});
    // askNewName supplies the answer that the rename asks for.
    list->askNewName = [](const QString&) { return std::optional<QString>("renamed.mpg"); };
    list->runCommand(ViewDlg::ChangeFileName);
    EXPECT_EQ(column(list, 0), QStringList{"renamed.mpg"});
    EXPECT_EQ(column(list, 1), QStringList{"mpg"});
}

TEST_F(ViewDlgWorld, PlayClosesTheList) {
    makeFile("a.mpg");
    QPointer<ViewDlg> list = openRecordingsList(shell, nullptr, true);
    // -1 means no row was hit, so nothing is played.
    list->rowDoubleClicked(-1); // no row hit: nothing
    EXPECT_TRUE(opened.isEmpty());
    select(list, {0}); // the double click's first click
    list->rowDoubleClicked(0);
    EXPECT_EQ(opened, QStringList{path("a.mpg")});
    // The single-instance pointer is cleared at once, but the widget itself goes only when
    // deferred deletes run, which the QPointer shows.
    EXPECT_EQ(ViewDlg::instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
}

// The dialog starts with the current name and caps input at kMaxNewNameLength, and name() returns
// the edited text.
TEST(ChangeDlgWindow, ShowsTheNameAndGivesTheEditedOne) {
    ChangeDlg dialog(QStringLiteral("clip.mpg"));
    EXPECT_EQ(dialog.windowTitle(), "Pellora Video - Change Name");
    EXPECT_EQ(dialog.nameEdit()->text(), "clip.mpg");
    EXPECT_EQ(dialog.nameEdit()->maxLength(), kMaxNewNameLength);
    dialog.nameEdit()->setText(QStringLiteral("holiday.mpg"));
    EXPECT_EQ(dialog.name(), "holiday.mpg");
}

// A missing folder still opens the list, empty, after a message naming that folder.
TEST_F(ViewDlgWorld, AMissingFolderSaysSo) {
    settingsStore().record.RecordingFolder = folder() + "/gone";
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    EXPECT_EQ(list->list()->rowCount(), 0);
    EXPECT_EQ(world.shownMessages(),
              QStringList{"Cannot find recording directory " + folder() + "/gone"});
}

// Opened from the panel, the list plans no DVD start; opened after a recording, it starts one on
// the newest file about a second later, closes itself and opens the DVD window.
TEST_F(ViewDlgWorld, AutomaticDvdStartAfterOneSecondUnlessSuppressedOrRefilled) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("new.dvd.mpg", 5000, now);
    makeFile("old.dvd.mpg", 5000, now.addSecs(-30));
    settingsStore().record.MakeDVD = 1;

    // Opened by the panel: no automatic start.
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    EXPECT_FALSE(list->autoDvdPending());
    list->closeList();
    QApplication::processEvents();

    // Opened after a recording: the newest recording a second later.
    QElapsedTimer clock;
    clock.start();
    list = openRecordingsList(shell, nullptr, false);
    EXPECT_TRUE(list->autoDvdPending());
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }, 3000));
    // Waiting at least 900 ms rather than 1000 ms leaves some slack for the timer.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_TRUE(started.first().contains("|-x|")) << started.first().toStdString();
    EXPECT_EQ(dvdState().DvdSourceName, "new.dvd.mpg");
    EXPECT_EQ(ViewDlg::instance(), nullptr) << "the list closes";
    ASSERT_NE(MakeDvdDlg::instance(), nullptr);
    EXPECT_EQ(MakeDvdDlg::instance()->windowTitle(), "Pellora Video - Make DVD files");
    EXPECT_EQ(MakeDvdDlg::instance()->progressText(), "File: ");
    // DvdInProgress goes back to -1, the value SetUp gives it, before the list is opened again.
    delete MakeDvdDlg::instance();
    dvdState().DvdInProgress = -1;

    // A delete inside that second refills the list and cancels the start.
    started.clear();
    list = openRecordingsList(shell, nullptr, false);
    select(list, {1});
    world.answer({"yes"});
    list->runCommand(ViewDlg::DeleteFiles);
    EXPECT_FALSE(list->autoDvdPending());
    // The condition never holds, so this only runs events for 1.5 s, past the one-second mark, to
    // show that the cancelled start never fires.
    waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(started.isEmpty());
}
