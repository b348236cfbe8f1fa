#pragma once
// DVD options: the TV standard (NTSC or PAL) and the aspect (1:1, 4:3 or
// 16:9) of DVD recordings. OK requires a standard, then stores the DVD flags
// in `DvdMode` with the standard's size and frame rate, and saves.
// User-interface thread.

#include "recorder/panel/formatdefaults.h"

#include <QDialog>

class QRadioButton;

namespace recorder {

class DvdOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit DvdOptionsDlg(QWidget* parent = nullptr);

    // The flags as the dialog left them (read after it closed).
    DvdFlags flags() const;
    void accept() override;

private:
    QRadioButton* ntsc_;
    QRadioButton* pal_;
    QRadioButton* aspect11_;
    QRadioButton* aspect43_;
    QRadioButton* aspect169_;
};

} // namespace recorder
