/*
 * Builds the about dialog: a 48-pixel program picture at the top left beside the about text, and
 * an OK button that accepts and closes it.
 */
#include "browser/aboutdlg.h"

#include "browser/buttonpictures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace browser {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Orv Browser"));
    auto* icon = new QLabel(this);
    icon->setPixmap(picture(QStringLiteral("icon"), QSize(48, 48)));
    // The caption comes from the static aboutText(), so the dialog and any other caller show the
    // same text.
    auto* text = new QLabel(aboutText(), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(320); // the whole caption shows
}

} // namespace browser
