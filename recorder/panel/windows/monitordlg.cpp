/*
 * Asks which of two monitors a full-screen recording covers. It preselects from the stored
 * `Monitor` setting and, on OK, writes the choice back and saves the settings before the dialog
 * closes.
 */
#include "recorder/panel/windows/monitordlg.h"

#include "recorder/core/settingsstore.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recorder {

MonitorDlg::MonitorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Monitor"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Record the full screen of:"), this));
    first_ = new QRadioButton(QStringLiteral("Monitor 1"), this);
    second_ = new QRadioButton(QStringLiteral("Monitor 2"), this);
    first_->setObjectName(QStringLiteral("monitor1"));
    second_->setObjectName(QStringLiteral("monitor2"));
    layout->addWidget(first_);
    layout->addWidget(second_);
    (settings().Monitor == 2 ? second_ : first_)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MonitorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MonitorDlg::reject);
    layout->addWidget(buttons);
}

void MonitorDlg::accept() {
    // Only 1 or 2 is ever written. Saving comes before QDialog::accept, so a caller that sees
    // Accepted finds the choice already stored.
    settings().Monitor = second_->isChecked() ? 2 : 1;
    settingsStore().saveSettings();
    QDialog::accept();
}

} // namespace recorder
