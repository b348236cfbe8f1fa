/*
 * Offers the AUTO and MANUAL video detection choices and a start-up checkbox, set from AutoMark
 * and from bit 0 of Message. OK writes them back and saves; Cancel changes nothing.
 */
#include "recorder/panel/windows/detectionmodedlg.h"

#include "recorder/core/settingsstore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recorder {

DetectionModeDlg::DetectionModeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Video Detection Mode"));
    // The initial checks come from the current settings: any nonzero AutoMark checks AUTO, zero
    // checks MANUAL.
    const Settings& s = settings();
    auto* layout = new QVBoxLayout(this);
    automatic_ = new QRadioButton(
        QStringLiteral("AUTO: GetVideo finds the playing video on the screen"), this);
    manual_ = new QRadioButton(
        QStringLiteral("MANUAL: place the markers around the video yourself"), this);
    automatic_->setObjectName(QStringLiteral("auto"));
    manual_->setObjectName(QStringLiteral("manual"));
    (s.AutoMark ? automatic_ : manual_)->setChecked(true);
    layout->addWidget(automatic_);
    layout->addWidget(manual_);
    askAtStart_ = new QCheckBox(QStringLiteral("Show this dialog when the program starts"), this);
    askAtStart_->setObjectName(QStringLiteral("askAtStart"));
    askAtStart_->setChecked((s.Message & 1) != 0);
    layout->addWidget(askAtStart_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DetectionModeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DetectionModeDlg::reject);
    layout->addWidget(buttons);
}

void DetectionModeDlg::accept() {
    Settings& s = settings();
    s.AutoMark = automatic_->isChecked() ? 1 : 0;
    // Only bit 0 changes and the other bits of Message are kept. Message 6 with the box checked
    // becomes 7, and Message 7 with it cleared becomes 6.
    s.Message = askAtStart_->isChecked() ? (s.Message | 1) : (s.Message & ~1);
    settingsStore().saveSettings();
    QDialog::accept();
}

} // namespace recorder
