/*
 * Shows the TV standard and the aspect ratio as radio groups, set from DvdMode through
 * DvdFlags::fromMode. flags() reads the buttons back into DvdFlags with output always set. OK will
 * not close until a standard is chosen; it then stores the mode, the picture size and the frame
 * rate, and saves.
 */
#include "recorder/panel/windows/dvdoptionsdlg.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recorder {

DvdOptionsDlg::DvdOptionsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("DVD Options"));
    auto* layout = new QVBoxLayout(this);

    auto* standard = new QGroupBox(QStringLiteral("TV standard"), this);
    auto* standardRow = new QHBoxLayout(standard);
    ntsc_ = new QRadioButton(QStringLiteral("NTSC (720x480, 29.97 fps)"), standard);
    pal_ = new QRadioButton(QStringLiteral("PAL (720x576, 25 fps)"), standard);
    ntsc_->setObjectName(QStringLiteral("ntsc"));
    pal_->setObjectName(QStringLiteral("pal"));
    standardRow->addWidget(ntsc_);
    standardRow->addWidget(pal_);
    // Nothing chosen is a state of its own: the user must pick one.
    auto* standards = new QButtonGroup(this);
    standards->addButton(ntsc_);
    standards->addButton(pal_);
    layout->addWidget(standard);

    auto* aspect = new QGroupBox(QStringLiteral("Aspect ratio"), this);
    auto* aspectRow = new QHBoxLayout(aspect);
    aspect11_ = new QRadioButton(QStringLiteral("1:1"), aspect);
    aspect43_ = new QRadioButton(QStringLiteral("4:3"), aspect);
    aspect169_ = new QRadioButton(QStringLiteral("16:9"), aspect);
    aspect11_->setObjectName(QStringLiteral("aspect11"));
    aspect43_->setObjectName(QStringLiteral("aspect43"));
    aspect169_->setObjectName(QStringLiteral("aspect169"));
    aspectRow->addWidget(aspect11_);
    aspectRow->addWidget(aspect43_);
    aspectRow->addWidget(aspect169_);
    layout->addWidget(aspect);

    // A stored mode with neither standard leaves both standard buttons unchecked, so OK will ask
    // for one.
    const DvdFlags now = DvdFlags::fromMode(settings().DvdMode);
    if (now.ntsc)
        ntsc_->setChecked(true);
    else if (now.pal)
        pal_->setChecked(true);
    // The aspect always ends with one button checked; when the stored mode names none, 16:9 is
    // checked.
    if (now.aspect11)
        aspect11_->setChecked(true);
    else if (now.aspect43)
        aspect43_->setChecked(true);
    else
        aspect169_->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DvdOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DvdOptionsDlg::reject);
    layout->addWidget(buttons);
}

DvdFlags DvdOptionsDlg::flags() const {
    DvdFlags f;
    // output is set whatever the buttons show, so any flags read from this dialog describe DVD
    // output.
    f.output = true;
    f.ntsc = ntsc_->isChecked();
    f.pal = pal_->isChecked();
    f.aspect11 = aspect11_->isChecked();
    f.aspect43 = aspect43_->isChecked();
    f.aspect169 = aspect169_->isChecked();
    return f;
}

void DvdOptionsDlg::accept() {
    const DvdFlags f = flags();
    // With no standard chosen, the message shows, the dialog stays open and the settings are left
    // as they were.
    if (!f.ntsc && !f.pal) {
        platform::messageBox(QStringLiteral("Please select a DVD standard - NTSC or PAL"));
        return;
    }
    Settings& s = settings();
    s.DvdMode = f.mode();
    // NTSC gives "720x480" at 29.97 fps; PAL gives "720x576" at 25 fps.
    s.vSize = f.ntsc ? QStringLiteral("720x480") : QStringLiteral("720x576");
    s.FrameRate = f.ntsc ? 29.97f : 25.0f;
    settingsStore().saveSettings();
    QDialog::accept();
}

} // namespace recorder
