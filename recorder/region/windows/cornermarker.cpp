/*
 * Implements the blinking, draggable corner marker: a fixed-size frameless tool window holding one
 * label whose picture a timer swaps between the marker's colour and blank. A left press grabs the
 * mouse and remembers the offset to the window's top-left corner. Each move asks the owner's
 * dragTo handler before moving, and the left release lets go of the mouse and calls released.
 */
#include "recorder/region/windows/cornermarker.h"

#include "platform/desktop/exactplacement.h"
#include "recorder/region/markgeometry.h"
#include "recorder/region/windows/markerpictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimerEvent>

namespace recorder {

CornerMarker::CornerMarker(int pictureId, const char* colour, int blinkMs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | platform::exactPlacement()),
      colourName_(colour) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kCornerMarkerSize, kCornerMarkerSize);
    // The label covers the whole window and lets mouse events through, so presses reach the marker
    // itself; the label's object name carries the picture id.
    picture_ = new QLabel(this);
    picture_->setObjectName(QString::number(pictureId));
    picture_->setGeometry(0, 0, kCornerMarkerSize, kCornerMarkerSize);
    picture_->setPixmap(markerPicture(colour));
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    blink_.start(blinkMs, this);
}

// Changing window flags hides the widget, so it is shown again only when it was visible. An
// unchanged flag returns early and avoids that hide and show.
void CornerMarker::setTopmost(bool topmost) {
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == topmost)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible)
        show();
}

void CornerMarker::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    colour_ = !colour_;
    picture_->setPixmap(markerPicture(colour_ ? colourName_ : "BLANK"));
}

void CornerMarker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    moved_ = false;
    // The stored offset lets later moves place the top-left corner so the grabbed point stays
    // under the pointer.
    grabOffset_ = event->globalPosition().toPoint() - pos();
    grabMouse();
}

void CornerMarker::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const QPoint to = event->globalPosition().toPoint() - grabOffset_;
    // firstOfDrag stays true until one move is accepted. A refused move leaves both the position
    // and moved_ untouched, so the next move still counts as the first.
    if (h_.dragTo && !h_.dragTo(to, !moved_))
        return; // refused as a whole
    moved_ = true;
    move(to);
}

void CornerMarker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    releaseMouse();
    if (h_.released)
        h_.released();
}

} // namespace recorder
