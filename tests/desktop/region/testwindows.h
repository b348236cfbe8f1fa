#pragma once
// Windows the region tests put on the desktop: a playing "video" (every pixel
// changes about thirty times a second), a small window whose text keeps
// changing, and a plain window with a title. Each knows its X11 rectangle.

#include "platform/desktop/x11desktop.h"

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace regiontest {

// Polls (handling events) until the window is mapped where the window
// manager put it; its client rectangle in root coordinates, or an empty one.
QRect waitForMapped(QWidget& w, int milliseconds = 5000);

class VideoWindow : public QWidget {
public:
    VideoWindow(const QRect& at, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nextFrame();
    QImage frame_;
    QTimer timer_;
    std::uint32_t state_ = 0x12345678;
};

class TickerWindow : public QLabel {
public:
    TickerWindow(const QRect& at, const QString& title);

private:
    QTimer timer_;
    int count_ = 0;
};

class PlainWindow : public QWidget {
public:
    PlainWindow(const QRect& at, const QString& title);
};

} // namespace regiontest
