/*
 * Three radio buttons map to the Hide setting: 0 stays, 1 hides, 2 minimises. The dialog opens on
 * the stored value, and OK writes the choice back and saves.
 */
#include "recorder/panel/windows/hidemodedlg.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recorder {

HideModeDlg::HideModeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Hide Mode"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("While recording, the control panel:"), this));
    stay_ = new QRadioButton(QStringLiteral("stays on the screen"), this);
    hide_ = new QRadioButton(QStringLiteral("hides (Ctrl+F12 starts and stops, Ctrl+F11 pauses)"),
                             this);
    minimise_ = new QRadioButton(
        QStringLiteral("is minimised (Ctrl+F12 starts and stops, Ctrl+F11 pauses)"), this);
    stay_->setObjectName(QStringLiteral("stay"));
    hide_->setObjectName(QStringLiteral("hide"));
    minimise_->setObjectName(QStringLiteral("minimise"));
    layout->addWidget(stay_);
    layout->addWidget(hide_);
    layout->addWidget(minimise_);
    // Any stored value other than 1 or 2 checks stays.
    const int hide = settings().Hide;
    (hide == 1 ? hide_ : hide == 2 ? minimise_ : stay_)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &HideModeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HideModeDlg::reject);
    layout->addWidget(buttons);
}

void HideModeDlg::accept() {
    Settings& s = settings();
    // The buttons are read in order: hide gives 1, minimise gives 2, anything else 0. With
    // AudioGopher on, only 0 is accepted; any other choice shows the message, keeps the dialog
    // open and leaves Hide as it was.
    const int hide = hide_->isChecked() ? 1 : minimise_->isChecked() ? 2 : 0;
    // The universal audio driver cannot record while the panel hides.
    if (hide != 0 && s.AudioGopher) {
        platform::messageBox(QStringLiteral("Universal Audio Driver cannot be enabled in hide "
                                            "mode. Please disable the hide mode and try again."));
        return;
    }
    s.Hide = hide;
    settingsStore().saveSettings();
    QDialog::accept();
}

} // namespace recorder
