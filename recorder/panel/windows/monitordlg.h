#pragma once
// Monitor selection: which monitor a full-screen recording covers ("Monitor
// 1" or "Monitor 2"); OK sets `Monitor` and saves. User-interface thread.

#include <QDialog>

class QRadioButton;

namespace recorder {

class MonitorDlg : public QDialog {
    Q_OBJECT
public:
    explicit MonitorDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    QRadioButton* first_;
    QRadioButton* second_;
};

} // namespace recorder
