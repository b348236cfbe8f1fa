#pragma once
// "Pellora Video - Universal Audio Driver": switches the universal audio
// driver on and off and holds its delay. Modal; changes are applied and
// saved only by "Close" (OK).

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace recorder::audio {

class UADDlg : public QDialog {
    Q_OBJECT
public:
    explicit UADDlg(QWidget* parent = nullptr);

    static QString hintsText();

    // The handlers, also for tests.
    void onEnableClicked();
    void onClose();

    QCheckBox* enableBox() const { return enable_; }
    QLineEdit* delayBox() const { return delay_; }

private:
    void switchOn();
    void switchOff();

    QCheckBox* enable_ = nullptr; // 1146, checked only by its handler
    QLineEdit* delay_ = nullptr;  // 1109
};

} // namespace recorder::audio
