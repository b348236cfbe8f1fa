/*
 * Shows two single-selection lists of preset entries. On OK it passes the selected text of each
 * list to acceptRecommendedSettings, together with callbacks for the status line and for the DVD
 * options and monitor dialogs. The preset code reaches those dialogs only through these callbacks.
 */
#include "recorder/panel/windows/defaultsdlg.h"

#include "recorder/core/settingsstore.h"
#include "recorder/panel/presets.h"
#include "recorder/panel/windows/dvdoptionsdlg.h"
#include "recorder/panel/windows/monitordlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {
namespace {

QListWidget* presetList(PresetList list, QWidget* parent) {
    auto* widget = new QListWidget(parent);
    // The list kind's number becomes the widget's object name, so each list can be found by it.
    widget->setObjectName(QString::number(int(list)));
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    widget->addItems(presetEntries(list));
    // As tall as its entries, no scrolling and no empty space below them.
    const int rows = widget->count();
    // The fixed height fits every row with no scroll bar, using row 0's height for all rows. With
    // 5 rows of 18 px and a 1 px frame it is 18*5 + 2 + 4 = 96.
    widget->setFixedHeight(widget->sizeHintForRow(0) * rows + 2 * widget->frameWidth() + 4);
    widget->setMinimumWidth(widget->sizeHintForColumn(0) + 2 * widget->frameWidth() + 24);
    // No item is current, so no entry starts highlighted and selectedText() returns empty until
    // the user clicks one.
    widget->setCurrentItem(nullptr);
    return widget;
}

QString selectedText(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    // Empty when nothing is selected. Single selection leaves at most one item.
    return items.isEmpty() ? QString() : items.first()->text();
}

} // namespace

DefaultsDlg::DefaultsDlg(SettingsDlgHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Pellora Video Recommended Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Dual Core computers"), this));
    dualCore_ = presetList(PresetList::DualCore, this);
    layout->addWidget(dualCore_);
    layout->addWidget(new QLabel(QStringLiteral("Single Core or slower computers"), this));
    singleCore_ = presetList(PresetList::SingleCore, this);
    layout->addWidget(singleCore_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DefaultsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DefaultsDlg::reject);
    layout->addWidget(buttons);
    // The lists start without a highlighted entry.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

void DefaultsDlg::accept() {
    RecommendedSettingsEnv env;
    env.screen = currentScreen(hooks_);
    // Returns no flags when the DVD dialog is cancelled, so the preset code can tell a cancel from
    // a choice.
    env.askDvdOptions = [this]() -> std::optional<DvdFlags> {
        DvdOptionsDlg dvd(this);
        if (dvd.exec() != QDialog::Accepted)
            return std::nullopt;
        return dvd.flags();
    };
    env.askMonitor = [this] {
        MonitorDlg monitor(this);
        monitor.exec();
    };
    env.status = hooks_.status;
    // A false result keeps this dialog open, for example when neither list has a selection.
    if (!acceptRecommendedSettings(settingsStore(), selectedText(dualCore_),
                                   selectedText(singleCore_), env))
        return;
    QDialog::accept();
}

} // namespace recorder
