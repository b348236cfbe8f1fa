/*
 * Shows the schedule file's entries as rows and carries out the list's commands on them. reload
 * loads the ScheduleList member, which in merge mode also takes the frame's pending entry, and
 * fillRows then rebuilds every row from that list, so a row's index in the view is its index in
 * list_.rows(). change hands the first selected entry to the editor after disabling the scheduler,
 * and deleteEntries disables it before removing rows. Change and Delete are reached from the
 * Options menu, its context-menu popup, and, for change, a double click.
 */
#include "scheduler/listdlg.h"

#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "scheduler/schedulerframe.h"
#include "scheduler/timerdlg.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace scheduler {
namespace {

struct Column {
    const char* title;
    int width;
};
// Column titles and pixel widths, in the order in which fillRows writes an entry's seven texts.
constexpr Column kColumns[] = {{"File Name", 120}, {"URL", 170},     {"Start", 180}, {"End", 180},
                               {"Repeat", 250},    {"Program", 120}, {"Window", 120}};

} // namespace

ListDlg::ListDlg(SchedulerFrame* frame)
    : QDialog(frame->editor()), frame_(frame), list_(frame->scheduleFolder()) {
    setWindowTitle(QStringLiteral("Scheduled Recordings"));
    setWindowFlag(Qt::Window, true);
    view_ = new QTreeWidget(this);
    // Each control carries its numeric id as its object name; the Close button takes "2".
    view_->setObjectName(QString::number(kList));
    view_->setRootIsDecorated(false);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->header()->setSectionsClickable(false);
    view_->header()->setSortIndicatorShown(false);
    QStringList titles;
    for (const Column& c : kColumns)
        titles << QString::fromLatin1(c.title);
    view_->setHeaderLabels(titles);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        view_->setColumnWidth(i, kColumns[i].width);

    auto* menuBar = new QMenuBar(this);
    options_ = menuBar->addMenu(QStringLiteral("Options"));
    QAction* changeAction = options_->addAction(QStringLiteral("Change"));
    changeAction->setObjectName(QString::number(kChange));
    QAction* deleteAction = options_->addAction(QStringLiteral("Delete"));
    deleteAction->setObjectName(QString::number(kDelete));
    QAction* openAction = menuBar->addAction(QStringLiteral("Open file"));
    openAction->setObjectName(QString::number(kOpenFile));
    connect(changeAction, &QAction::triggered, this, &ListDlg::change);
    connect(deleteAction, &QAction::triggered, this, &ListDlg::deleteEntries);
    connect(openAction, &QAction::triggered, this, &ListDlg::openFile);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("2"));
    // Not auto-default, so the Close button does not become the default button that Enter presses.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &ListDlg::close);
    connect(view_, &QTreeWidget::itemDoubleClicked, this, [this] { change(); });
    connect(view_, &QTreeWidget::customContextMenuRequested, this, &ListDlg::contextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(view_);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(800, 300);
}

void ListDlg::reload(ListMode mode) {
    list_.load();
    // The pending entry is merged only once: it is cleared and the frame switched to View, so a
    // later reload only loads.
    if (mode == ListMode::Merge && frame_->pendingEntry) {
        list_.merge(*frame_->pendingEntry);
        frame_->pendingEntry.reset();
        frame_->setMode(ListMode::View);
    }
    fillRows();
}

// Rows are rebuilt from scratch in list order, and each 8-bit text is converted for display.
void ListDlg::fillRows() {
    view_->clear();
    for (const ListRow& row : list_.rows()) {
        const EntryTexts& t = row.texts;
        auto* item = new QTreeWidgetItem(view_);
        const QByteArray* texts[] = {&t.name,   &t.address, &t.start, &t.end,
                                     &t.repeat, &t.program, &t.window};
        for (int i = 0; i < 7; ++i)
            item->setText(i, platform::fromAnsi(*texts[i]));
    }
}

// Indices come out ascending and, because fillRows adds one row per list entry in order, they
// index list_.rows() directly.
QList<int> ListDlg::chosenRows() const {
    QList<int> chosen;
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
        if (view_->topLevelItem(i)->isSelected())
            chosen.append(i);
    return chosen;
}

void ListDlg::contextMenu(const QPoint& where) {
    // A click outside every row shows no menu; over a row, the Options menu itself pops up.
    if (!view_->itemAt(where))
        return;
    options_->popup(view_->viewport()->mapToGlobal(where));
}

void ListDlg::change() {
    // Only the first selected row is edited: with rows 2 and 5 chosen, row 2 opens.
    if (list_.rows().isEmpty())
        return;
    const QList<int> chosen = chosenRows();
    if (chosen.isEmpty()) {
        platform::messageBox(QStringLiteral("No items selected"));
        return;
    }
    // The texts and the frame pointer are copied before close(), so nothing after it reads the
    // dialog's members.
    const EntryTexts texts = list_.rows()[chosen.first()].texts;
    const LocalTime start = parseScheduleTime(texts.start, false);
    const LocalTime end = parseScheduleTime(texts.end, true);
    SchedulerFrame* frame = frame_;
    close();
    // Change mode is set before the scheduler is disabled and the texts are shown in the editor.
    frame->setMode(ListMode::Change);
    frame->disable(QStringLiteral("Scheduller is disabled"));
    if (TimerDlg* editor = frame->editor())
        editor->showTexts(texts, start, end);
}

void ListDlg::deleteEntries() {
    const int before = int(list_.rows().size());
    if (before == 0)
        return;
    const QList<int> chosen = chosenRows();
    if (chosen.isEmpty()) {
        platform::messageBox(QStringLiteral("No items selected"));
        return;
    }
    // In Change mode the delete goes ahead without asking.
    if (frame_->mode() != ListMode::Change &&
        platform::messageBox(QStringLiteral("Remove %1 scheduled items ?").arg(chosen.size()),
                             platform::MB_YESNO) != platform::IDYES)
        return;
    // The scheduler is disabled before rows are removed. The follow-up notice appears only when
    // the list held two or more rows, so deleting from a one-row list stays silent.
    frame_->disable();
    list_.removeRows(chosen);
    fillRows();
    if (before >= 2)
        platform::messageBox(QStringLiteral("Scheduler is now disabled. Click ENABLE to restart"));
}

void ListDlg::openFile() {
    platform::openDocument(list_.filePath());
}

} // namespace scheduler
