/*
 * Installs a presenter that shows platform::messageBox requests as a QMessageBox warning dialog,
 * turning the button style into Qt's standard buttons and the clicked button back into the ID
 * codes.
 */
#include "platform/desktop/dialogmessagebox.h"

#include "platform/core/messagebox.h"

#include <QMessageBox>

namespace platform {

void installDialogMessageBox() {
    setMessageBoxPresenter([](const QString& caption, const QString& text, int buttons) {
        QMessageBox box(QMessageBox::Warning, caption, text);
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Only the low four bits choose the buttons, so other flags in buttons do not count here;
        // an unknown style gets a lone OK. The first button listed is the default.
        switch (buttons & 0xF) {
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        // Any result other than Yes, No or Cancel, OK included, comes back as IDOK.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
        }
    });
}

} // namespace platform
