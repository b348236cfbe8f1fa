#pragma once
// Hide mode: what the panel does while recording (stays, hides, or is
// minimised); hiding also arms the Ctrl+F12 and Ctrl+F11 hot keys. OK sets
// `Hide` and saves. User-interface thread.

#include <QDialog>

class QRadioButton;

namespace recorder {

class HideModeDlg : public QDialog {
    Q_OBJECT
public:
    explicit HideModeDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    QRadioButton* stay_;
    QRadioButton* hide_;
    QRadioButton* minimise_;
};

} // namespace recorder
