#pragma once
// The splash picture shown while the recorder starts: about two seconds, or
// until clicked.

#include <QBasicTimer>
#include <QDialog>

class QLabel;

namespace recorder {

class SplashDlg : public QDialog {
    Q_OBJECT
public:
    explicit SplashDlg(QWidget* parent = nullptr);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void closeSplash();

    QLabel* picture_ = nullptr;
    QBasicTimer timer1_;
    int ticks_ = 0;
};

} // namespace recorder
