/*
 * Shows one edge of the frame as a window filled entirely in green. The fill waits for a single
 * 100 ms timer, after which every paint fills the window, and the window deletes itself when
 * closed.
 */
#include "recorder/region/windows/edgewindow.h"

#include "platform/desktop/exactplacement.h"

#include <QPainter>
#include <QTimerEvent>

namespace recorder {

namespace {
// Indexed by EdgeIndex, so which must be 0 to 3.
const char* const kNames[] = {"Side1", "Side2", "Top1", "Top2"};
}

EdgeWindow::EdgeWindow(EdgeIndex which, const QRect& geometry)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | platform::exactPlacement()),
      which_(which) {
    setObjectName(QLatin1String(kNames[which]));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    setGeometry(geometry);
    timer_.start(100, this);
}

void EdgeWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The timer fires only once: stopping it and setting drawn_ lets paintEvent fill the window
    // from then on.
    timer_.stop();
    drawn_ = true;
    update();
}

void EdgeWindow::paintEvent(QPaintEvent*) {
    if (!drawn_)
        return;
    // The window is as thick as the line: the line fills it from end to end.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 255, 0));
}

} // namespace recorder
