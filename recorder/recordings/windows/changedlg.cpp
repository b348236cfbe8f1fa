/*
 * Asks for a recording's new name in a modal dialog with a warning label, a line edit preset with
 * the current name and capped at kMaxNewNameLength characters, and OK and Cancel buttons. askName
 * builds the dialog on the stack, runs it with exec and returns the edited text only when it was
 * accepted. Cancel, Escape and the close box all reject the dialog, so the caller gets nullopt for
 * each of them.
 */
#include "recorder/recordings/windows/changedlg.h"

#include "recorder/recordings/listcommands.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

ChangeDlg::ChangeDlg(const QString& name, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Pellora Video - Change Name"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Do not delete or change the file extension"), this));
    edit_ = new QLineEdit(name, this);
    // The object name carries the control's id, giving "edit1051", so the field can be found by
    // name.
    edit_->setObjectName(QStringLiteral("edit%1").arg(kNameId));
    edit_->setMaxLength(kMaxNewNameLength);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(389, 109);
}

QString ChangeDlg::name() const {
    return edit_->text();
}

std::optional<QString> ChangeDlg::askName(const QString& name, QWidget* parent) {
    ChangeDlg dialog(name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.name();
}

} // namespace recorder
