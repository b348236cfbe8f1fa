#pragma once
// MarkWindow2: the drag target of the manual mode. A 14 x 14 window above the
// others, made where GetVideo was pressed; it starts its own drag at once.
// While it is dragged the window under it is outlined (hover search, every
// 250 ms) and at the release the window under it becomes the region (drop
// search). The searches and their results are the owner's; this window moves,
// blinks and reports.

#include <QBasicTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace recorder {

class MarkWindow2 : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<QRect()> panelRect;           // the main panel's window rectangle
        std::function<void(const QPoint&)> moved;   // DropPoint while dragging
        std::function<void(const QPoint&)> hover;   // tick while dragging
        std::function<void()> idleTick;             // tick while not dragging
        std::function<void(const QPoint&)> dropped; // released away from the panel
        std::function<void()> droppedOnPanel;       // released on the panel: the mode ends
    };

    MarkWindow2(const QPoint& at, Handlers handlers);

    bool dragging() const { return dragging_; }
    QPoint dropPoint() const { return dropPoint_; }
    // Starts the drag as a left-button press at `globalPoint` would.
    void pressAt(const QPoint& globalPoint);
    // Moves and releases as the pointer would (also used by the mouse events).
    void dragTo(const QPoint& globalPoint);
    void releaseAt(const QPoint& globalPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool insidePanel() const;

    Handlers h_;
    QLabel* picture_ = nullptr;
    QBasicTimer timer_;
    bool dragging_ = false;
    bool blue_ = true;
    QPoint grabOffset_;
    QPoint dropPoint_;
};

} // namespace recorder
