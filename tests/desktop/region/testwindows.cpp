/*
 * Provides a helper that polls until a test window is viewable and three test windows. The first
 * repaints a whole frame of pseudo-random pixels every 33 ms, the second is a label that counts up
 * every 100 ms, and the third is a plain titled window. Each constructor sets the title and
 * geometry from its arguments and starts a timer that it owns as a member.
 */
#include "tests/desktop/region/testwindows.h"

#include "tests/support/programrunner.h"

#include <QPainter>

namespace regiontest {

QRect waitForMapped(QWidget& w, int milliseconds) {
    platform::X11Desktop desktop;
    QRect frame;
    testsupport::waitUntil(
        [&] {
            // frame keeps the rectangle from the first viewable report; if the window never
            // becomes viewable in time, the default empty QRect is returned.
            const platform::DesktopWindowInfo info = desktop.describe(platform::XWindow(w.winId()));
            if (!info.viewable)
                return false;
            frame = info.frame;
            return true;
        },
        milliseconds);
    return frame;
}

VideoWindow::VideoWindow(const QRect& at, const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      frame_(at.size(), QImage::Format_RGB32) {
    setWindowTitle(title);
    // paintEvent draws an image the size of the window at 0,0, so Qt may skip clearing the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(at);
    // Fills the first frame before the timer runs, so the first paint already shows noise.
    nextFrame();
    connect(&timer_, &QTimer::timeout, this, [this] {
        nextFrame();
        repaint();
    });
    timer_.start(33);
}

void VideoWindow::nextFrame() {
    for (int y = 0; y < frame_.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame_.scanLine(y));
        for (int x = 0; x < frame_.width(); ++x) {
            // One xorshift step per pixel; state_ carries over between frames, so each frame
            // continues the sequence instead of repeating the previous one.
            state_ ^= state_ << 13;
            state_ ^= state_ >> 17;
            state_ ^= state_ << 5;
            // Alpha is forced opaque; only the low 24 bits of the state give the colour.
            row[x] = 0xFF000000u | (state_ & 0x00FFFFFFu);
        }
    }
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

TickerWindow::TickerWindow(const QRect& at, const QString& title)
    : QLabel(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(title);
    setGeometry(at);
    setText(QStringLiteral("0"));
    connect(&timer_, &QTimer::timeout, this, [this] { setText(QString::number(++count_)); });
    timer_.start(100);
}

PlainWindow::PlainWindow(const QRect& at, const QString& title) : QWidget(nullptr, Qt::Window) {
    setWindowTitle(title);
    setGeometry(at);
}

} // namespace regiontest
