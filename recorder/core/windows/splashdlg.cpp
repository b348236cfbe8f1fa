/*
 * Shows a fixed 425×159 splash picture and closes it on the second one-second tick or on a left
 * click; either way the timer stops, the picture label is deleted and the dialog is accepted.
 */
#include "recorder/core/windows/splashdlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimerEvent>

namespace recorder {

SplashDlg::SplashDlg(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Pellora Video Capture"));
    setFixedSize(425, 159);
    picture_ = new QLabel(this);
    picture_->setGeometry(0, 0, 425, 159);
    picture_->setPixmap(QPixmap(QStringLiteral(":/SPLASH")));
    timer1_.start(1000, this);
}

void SplashDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer1_.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    // ticks_ reaches 2 at the second tick, about two seconds after construction.
    if (++ticks_ >= 2)
        closeSplash();
}

void SplashDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        closeSplash();
}

void SplashDlg::closeSplash() {
    timer1_.stop();
    delete picture_;
    picture_ = nullptr;
    accept();
}

} // namespace recorder
