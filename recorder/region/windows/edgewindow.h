#pragma once
// One of the four thin windows of the edge frame (Side1, Side2, Top1, Top2):
// a caption-less window above all others that shows a green line along its
// side of the marked rectangle. It never takes the focus.

#include "recorder/region/markgeometry.h"

#include <QBasicTimer>
#include <QWidget>

namespace recorder {

class EdgeWindow : public QWidget {
    Q_OBJECT
public:
    EdgeWindow(EdgeIndex which, const QRect& geometry);
    EdgeIndex which() const { return which_; }
    bool lineDrawn() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    EdgeIndex which_;
    QBasicTimer timer_;
    bool drawn_ = false;
};

} // namespace recorder
