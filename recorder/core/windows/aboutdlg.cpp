/*
 * Builds the about box: the icon beside a text label with the version, and one OK button that
 * accepts the dialog.
 */
#include "recorder/core/windows/aboutdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace recorder {

QString CAboutDlg::aboutText() {
    return QStringLiteral(
               "Pellora Video Capture version %1\n\nCopyright Norwend. All rights reserved.")
        .arg(QString::fromLatin1(kVersionText));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Pellora Video Capture"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/ICON")));
    auto* text = new QLabel(aboutText(), this);
    text->setObjectName(QStringLiteral("1148"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    // Stretch 1 gives the text all the extra width, while the icon keeps its size at the top.
    row->addWidget(text, 1);
    // Passing this installs the layout on the dialog, which then owns the nested row and every
    // widget.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

} // namespace recorder
