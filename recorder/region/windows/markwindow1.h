#pragma once
// MarkWindow1: the marker window of the automatic mode. It stands where the
// found video is, half see-through, and the user moves and sizes it over the
// video, then presses Record, Accept (or clicks it) or Retry. What those do
// is the business of RegionMarkers; this window reports its rectangle and
// the presses.

#include "recorder/core/screenrect.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace recorder {

class MarkWindow1 : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        // Every move and size message, with the window rectangle.
        std::function<void(const ScreenRect& window, bool sized, int count)> movedOrSized;
        std::function<void()> mouseMoved;
        std::function<void()> accept;
        std::function<void()> record;
        std::function<void()> retry;
    };

    MarkWindow1(const ScreenRect& at, const QString& programName, Handlers handlers);

    // The window rectangle (it has no frame of the window manager's).
    ScreenRect windowRect() const;
    // Takes away the hint picture (id 300).
    void destroyHint();
    int moveCount() const { return moves_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutButtons();
    Qt::Edges edgesAt(const QPoint& p) const;

    Handlers h_;
    QLabel* hint_ = nullptr;
    QPushButton* record_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* accept_ = nullptr;
    int moves_ = 0;
    bool pressed_ = false;
    QPoint pressAt_;
};

} // namespace recorder
