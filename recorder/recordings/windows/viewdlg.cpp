/*
 * Shows the saved recordings in a table and runs the Options menu's commands on them. The table is
 * only a view of rows_: a fill lists the recording folder into rows_, and showRows writes rows_
 * into the cells. Before every sort or command, takeSelection copies the user's selection back
 * into rows_. Each command returns a ListOutcome that tells the window to rename cells, refill,
 * close or show the DVD progress. Only one list is registered at a time; with MakeDVD set and not
 * suppressed, a one-second timer marks the first row and makes its DVD folders.
 */
#include "recorder/recordings/windows/viewdlg.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/trace.h"
#include "recorder/recordings/converterhandoff.h"
#include "recorder/recordings/dvdauthoring.h"
#include "recorder/recordings/recordingsshell.h"
#include "recorder/recordings/windows/changedlg.h"
#include "recorder/recordings/windows/makedvddlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace recorder {
namespace {

// Guarded pointer: it becomes null when the list is destroyed. closeList also clears it at once,
// so a new list can open while this one still waits to be deleted.
QPointer<ViewDlg> g_instance;

const QColor kListColour(240, 247, 249);

struct ColumnLayout {
    const char* header;
    int width; // pixels
};
// Indexed by RecordingColumn, so the entries must follow that enum's order.
const ColumnLayout kColumns[RecordingColumnCount] = {
    {"File Name", 140}, {"Type", 50}, {"Size (MB)", 70}, {"Modified", 100}, {"DVD size (MB)", 180},
};

} // namespace

ViewDlg* ViewDlg::instance() {
    return g_instance.data();
}

ViewDlg::ViewDlg(RecordingsShell& shell, bool suppressAutoDvd, QWidget* parent)
    : QDialog(parent), shell_(shell) {
    g_instance = this;
    setModal(false);
    setWindowTitle(QStringLiteral("Pellora Video - Saved recordings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    const QIcon icon(QStringLiteral(":/ICON"));
    // Falls back to the application's icon when the resource icon cannot be loaded.
    setWindowIcon(icon.isNull() ? QApplication::windowIcon() : icon);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    list_ = new QTableWidget(0, RecordingColumnCount, this);
    list_->setObjectName(QStringLiteral("list%1").arg(kListId));
    list_->setMinimumSize(588, 255);
    list_->verticalHeader()->hide();
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setWordWrap(false);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    layout->addWidget(list_, 1);
    status_ = new QLineEdit(this);
    status_->setObjectName(QStringLiteral("status%1").arg(kStatusId));
    status_->setReadOnly(true);
    layout->addWidget(status_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAutoDefault(false);
    close->setDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &ViewDlg::closeList);

    buildMenu();
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &ViewDlg::columnClicked);
    connect(list_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { rowDoubleClicked(row); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The pop-up sits a little above the click, as the list's own menu did.
        const QPoint corner = list_->viewport()->mapToGlobal(QPoint(0, 0));
        options_->popup(QPoint(corner.x() + at.x(), corner.y() + at.y() - 10));
    });
    resize(609, 333);

    fillRecordingsList();
    // The automatic DVD start needs MakeDVD set and an opening that did not suppress it.
    const bool autoDvd = settings().MakeDVD && !suppressAutoDvd;
    DebugTrace(QStringLiteral("Saved recordings: opened%1")
                   .arg(autoDvd ? QStringLiteral(", DVD folders in a second") : QString()));
    // Started only after the fill, because fillRecordingsList stops timer1_.
    if (autoDvd)
        timer1_.start(1000, this);
    shell_.resetPlayButton();
}

ViewDlg::~ViewDlg() {
    if (g_instance == this)
        g_instance = nullptr;
}

void ViewDlg::buildMenu() {
    options_ = new QMenu(QStringLiteral("Options"), this);
    // Each action carries its command id and routes to runCommand, so the menu bar, the pop-up and
    // the timer all take the same path.
    const auto add = [this](QMenu* menu, const QString& text, int command) {
        QAction* a = menu->addAction(text);
        a->setData(command);
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    };
    add(options_, QStringLiteral("Play File "), PlayFile);
    options_->addSeparator();
    QMenu* convert = options_->addMenu(QStringLiteral("Convert / Burn"));
    add(convert, QStringLiteral("Convert with Pellora Converter"), ConvertWithPelloraConverter);
    add(convert, QStringLiteral("Burn with Pellora Converter"), BurnWithPelloraConverter);
    add(convert, QStringLiteral("Convert with Dexlin"), ConvertWithDexlin);
    options_->addSeparator();
    add(options_, QStringLiteral("Change File Name"), ChangeFileName);
    options_->addSeparator();
    add(options_, QStringLiteral("Delete Files"), DeleteFiles);
    options_->addSeparator();
    add(options_, QStringLiteral("Open storage folder"), OpenStorageFolder);
    options_->addSeparator();
    add(options_, QStringLiteral("Open Still image folder"), OpenStillImageFolder);
    options_->addSeparator();
    add(options_, QStringLiteral("Open MPEG Player"), OpenMpegPlayer);
    options_->addSeparator();
    QMenu* dvd = options_->addMenu(QStringLiteral("DVD"));
    add(dvd, QStringLiteral("Make DVD ISO files"), MakeDvdIsoFiles);
    add(dvd, QStringLiteral("Stop making DVD files"), StopMakingDvdFiles);
    add(dvd, QStringLiteral("Play DVD (VOB) files"), PlayDvdVobFiles);
    add(dvd, QStringLiteral("Open DVD folder"), OpenDvdFolder);
    auto* bar = new QMenuBar(this);
    bar->addMenu(options_);
    // The same options_ menu serves both the menu bar and the right-click pop-up.
    layout()->setMenuBar(bar);
}

void ViewDlg::fillRecordingsList() {
    // A refill cancels any pending automatic DVD start.
    timer1_.stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The old cells are removed, so showRows makes fresh cells after a refill.
    list_->clearContents();
    list_->setRowCount(0);
    QPalette colours = list_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Base, kListColour);
        colours.setColor(group, QPalette::Text, Qt::black);
    }
    // The selection stays visible when the list has no focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    list_->setPalette(colours);
    for (int c = 0; c < RecordingColumnCount; ++c) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(kColumns[c].header));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list_->setHorizontalHeaderItem(c, header);
        list_->setColumnWidth(c, kColumns[c].width);
    }
    list_->setShowGrid(true);
    // Columns can be dragged to a new place; a header click still reports the logical section, so
    // sorting follows the column and not its position.
    list_->horizontalHeader()->setSectionsMovable(true);
    list_->horizontalHeader()->setHighlightSections(false);
    const QString folder = settings().RecordingFolder;
    status_->setText(QStringLiteral("Saved recordings folder (%1)").arg(folder));
    // fill empties rows_ when it fails, so the table stays empty behind the message box.
    const bool listed = rows_.fill(folder);
    // Restored before the message box so the box does not show under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!listed) {
        platform::messageBox(QStringLiteral("Cannot find recording directory %1").arg(folder));
        return;
    }
    showRows();
}

void ViewDlg::showRows() {
    // The list's signals are blocked while its cells and selection are rebuilt, so nothing is
    // emitted during the rebuild.
    const QSignalBlocker quiet(list_);
    list_->clearSelection();
    list_->setRowCount(int(rows_.rows.size()));
    const QPalette colours = list_->palette();
    for (int r = 0; r < int(rows_.rows.size()); ++r) {
        const RecordingRow& row = rows_.rows[size_t(r)];
        // The DVD size column is left blank.
        const QString texts[RecordingColumnCount] = {row.entry.name, row.entry.extension,
                                                     sizeText(row.entry.size),
                                                     modifiedText(row.entry.modified), QString()};
        for (int c = 0; c < RecordingColumnCount; ++c) {
            // A sort keeps the cells and changes their texts: making every
            // cell anew takes ten times as long on a list of thousands.
            QTableWidgetItem* item = list_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                list_->setItem(r, c, item);
            }
            item->setText(texts[c]);
            // The DVD-start mark is not a real selection, so it is painted onto the cells as
            // highlight colours; cells that lose the mark have those colours removed.
            if (row.dropHilited) {
                item->setBackground(colours.color(QPalette::Active, QPalette::Highlight));
                item->setForeground(colours.color(QPalette::Active, QPalette::HighlightedText));
            } else if (item->data(Qt::BackgroundRole).isValid()) {
                item->setData(Qt::BackgroundRole, QVariant());
                item->setData(Qt::ForegroundRole, QVariant());
            }
        }
    }
    // One range per run of adjacent rows, handed over at once: a range per
    // row makes every later look at the selection walk all of them, for
    // each row, and a list of thousands with all rows selected then takes
    // seconds to sort.
    QItemSelection selection;
    for (const RowRun& run : rows_.selectedRuns())
        selection.select(list_->model()->index(run.first, 0),
                         list_->model()->index(run.last, RecordingColumnCount - 1));
    list_->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void ViewDlg::takeSelection() {
    // Every row is cleared first so that rows the user deselected lose their flag; dropHilited is
    // left as it is.
    for (RecordingRow& row : rows_.rows)
        row.selected = false;
    // Read off the ranges (the list selects whole rows); asking the model
    // row by row walks every range for each row.
    const QItemSelectionModel* model = list_->selectionModel();
    const int count = int(rows_.rows.size());
    for (const QItemSelectionRange& range : model->selection()) {
        if (!range.isValid())
            continue;
        // A range spanning every column covers whole rows; a narrower range is checked row by row.
        const bool wholeRows = range.left() == 0 && range.right() == RecordingColumnCount - 1;
        // Clamped to the rows held: a range 3..9 on 5 rows marks rows 3 and 4.
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < count; ++r)
            if (wholeRows || model->isRowSelected(r))
                rows_.rows[size_t(r)].selected = true;
    }
}

void ViewDlg::columnClicked(int column) {
    // The selection is taken before sorting so it follows its rows to their new places.
    takeSelection();
    rows_.sortBy(column);
    showRows();
}

void ViewDlg::rowDoubleClicked(int row) {
    // The row index is only range-checked; PlayFile acts on the selection that runCommand takes.
    if (row < 0 || row >= int(rows_.rows.size()))
        return;
    runCommand(PlayFile);
}

void ViewDlg::runCommand(int command) {
    // Commands from the menus or the timer that arrive after closeList are dropped.
    if (closing_)
        return;
    takeSelection();
    ListOutcome outcome;
    switch (command) {
    case PlayFile:
        outcome = playFile(shell_, rows_);
        break;
    case ConvertWithPelloraConverter:
        outcome = handToPelloraConverter(shell_, rows_, ConverterJob::Convert);
        break;
    case BurnWithPelloraConverter:
        outcome = handToPelloraConverter(shell_, rows_, ConverterJob::Burn);
        break;
    case ConvertWithDexlin:
        outcome = handToDexlin(shell_, rows_);
        break;
    case ChangeFileName:
        outcome = changeFileName(
            rows_, askNewName ? askNewName : [this](const QString& name) {
                return ChangeDlg::askName(name, this);
            });
        break;
    case DeleteFiles:
        outcome = deleteFiles(rows_);
        break;
    case OpenStorageFolder:
        outcome = openStorageFolder(shell_);
        break;
    case OpenStillImageFolder:
        outcome = openStillFolder(shell_);
        break;
    case OpenMpegPlayer:
        outcome = openMpegPlayer(shell_, rows_);
        break;
    case MakeDvdIsoFiles:
        outcome = makeDvdFolders(shell_, rows_);
        break;
    case StopMakingDvdFiles:
        outcome = stopMakingDvd(shell_);
        break;
    case PlayDvdVobFiles:
        outcome = playDvdFiles(shell_, rows_);
        break;
    case OpenDvdFolder:
        outcome = openDvdFolder(shell_, rows_);
        break;
    default:
        // An unknown id leaves the list and its state unchanged.
        return;
    }
    applyOutcome(outcome);
}

void ViewDlg::applyOutcome(const ListOutcome& outcome) {
    // A rename changes names in place, so only the file-name cells are rewritten, without a
    // refill.
    if (outcome.rowsChanged) {
        for (int r = 0; r < int(rows_.rows.size()); ++r)
            if (QTableWidgetItem* item = list_->item(r, ColumnFileName))
                item->setText(rows_.rows[size_t(r)].entry.name);
    }
    if (outcome.refill)
        fillRecordingsList();
    // Read before closeList so the progress dialog is parented to the list's owner rather than the
    // list, and survives the list's deletion.
    QWidget* owner = parentWidget();
    if (outcome.closeList)
        closeList();
    if (outcome.showDvdProgress)
        MakeDvdDlg::showProgress(shell_, owner);
}

void ViewDlg::closeList() {
    if (closing_)
        return;
    // Set first so that repeated closes and later commands do nothing.
    closing_ = true;
    timer1_.stop();
    if (g_instance == this)
        g_instance = nullptr;
    hide();
    deleteLater();
    // The panel is repainted once the list is hidden.
    shell_.redrawPanel();
}

// Escape and the close box reach here and go through closeList like the Close button.
void ViewDlg::reject() {
    closeList();
}

void ViewDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer1_.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    // With MakeDVD cleared, the tick returns without stopping the timer, so it ticks again a
    // second later.
    if (!settings().MakeDVD)
        return;
    timer1_.stop();
    // The first row, the newest unless the user has re-sorted, gets the DVD mark, which counts as
    // chosen. The user's selection is taken first so that showRows keeps it.
    if (!rows_.rows.empty()) {
        takeSelection();
        rows_.rows.front().dropHilited = true;
        showRows();
    }
    DebugTrace(QStringLiteral("Saved recordings: making the DVD folders of the newest recording"));
    runCommand(MakeDvdIsoFiles);
}

void ViewDlg::keyPressEvent(QKeyEvent* event) {
    // Enter does nothing here; Escape closes, as the Close button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace recorder
