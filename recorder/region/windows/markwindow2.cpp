/*
 * Implements the manual-mode drag target: a small frameless tool window that stays on top, follows
 * the pointer while dragged, blinks on its own 250 ms timer and reports moves, ticks and the drop
 * through the owner's handlers. Real mouse events and the public pressAt, dragTo and releaseAt
 * share one path, so an owner can start a drag with no click. A drag starts only while the whole
 * window lies inside the panel rectangle, and a release over the panel reports droppedOnPanel
 * instead of a drop point.
 */
#include "recorder/region/windows/markwindow2.h"

#include "platform/desktop/exactplacement.h"
#include "recorder/region/markgeometry.h"
#include "recorder/region/windows/markerpictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimerEvent>

namespace recorder {

MarkWindow2::MarkWindow2(const QPoint& at, Handlers handlers)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | platform::exactPlacement()),
      h_(std::move(handlers)) {
    setObjectName(QStringLiteral("MarkWindow2"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With WindowDoesNotAcceptFocus, showing the target leaves focus with the window that had it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kCornerMarkerSize, kCornerMarkerSize);
    picture_ = new QLabel(this);
    picture_->setGeometry(0, 0, kCornerMarkerSize, kCornerMarkerSize);
    picture_->setPixmap(markerPicture("MARKER_BLUE"));
    // Presses on the picture pass through to this window's own mouse handlers.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    move(at);
    // The first drop point is the top-left corner; once a drag moves the window it becomes the
    // pointer point, which is the window's middle.
    dropPoint_ = at;
    timer_.start(250, this);
}

bool MarkWindow2::insidePanel() const {
    // The whole window must fit inside the panel rectangle. With no panelRect handler the result
    // is always false, so no drag can start.
    return h_.panelRect && h_.panelRect().contains(geometry());
}

void MarkWindow2::pressAt(const QPoint& globalPoint) {
    // A press during a drag, or a press outside the panel, starts nothing.
    if (dragging_ || !insidePanel())
        return;
    grabOffset_ = globalPoint - pos();
    dragging_ = true;
    // The grab routes later pointer events here even when the pointer is off the window, so the
    // release can land anywhere on screen.
    if (isVisible())
        grabMouse();
}

void MarkWindow2::dragTo(const QPoint& globalPoint) {
    if (!dragging_)
        return;
    // The target's middle follows the pointer.
    move(globalPoint - QPoint(kCornerMarkerSize / 2, kCornerMarkerSize / 2));
    dropPoint_ = globalPoint;
    if (h_.moved)
        h_.moved(dropPoint_);
}

void MarkWindow2::releaseAt(const QPoint& globalPoint) {
    if (!dragging_)
        return;
    // A release over the panel leaves dropPoint_ at the last dragged point and reports
    // droppedOnPanel, not dropped.
    if (insidePanel()) {
        dragging_ = false;
        releaseMouse();
        if (h_.droppedOnPanel)
            h_.droppedOnPanel();
        return;
    }
    dropPoint_ = globalPoint;
    dragging_ = false;
    releaseMouse();
    if (h_.dropped)
        h_.dropped(dropPoint_);
}

void MarkWindow2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressAt(event->globalPosition().toPoint());
}

void MarkWindow2::mouseMoveEvent(QMouseEvent* event) {
    // Moves carry no pressed button; dragTo ignores them unless a drag is running.
    dragTo(event->globalPosition().toPoint());
}

void MarkWindow2::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        releaseAt(event->globalPosition().toPoint());
}

void MarkWindow2::timerEvent(QTimerEvent* event) {
    // Timers other than the blink timer go to the base class.
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!dragging_) {
        if (h_.idleTick)
            h_.idleTick();
        return;
    }
    if (h_.hover)
        h_.hover(dropPoint_);
    // Each tick while dragging reports the hover point and swaps the picture between MARKER_BLUE
    // and BLANK.
    blue_ = !blue_;
    picture_->setPixmap(markerPicture(blue_ ? "MARKER_BLUE" : "BLANK"));
}

} // namespace recorder
