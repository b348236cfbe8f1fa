#pragma once
// A corner marker of the manual mode: a 14 x 14 window above the others whose
// picture blinks between its colour and "BLANK", dragged by the user to a
// corner of the video. LeftDlg and RightDlg are its two kinds; what a drag
// and a release do is told by the owner.

#include <QBasicTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace recorder {

class CornerMarker : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        // A move to this top-left corner; false refuses it (the marker stays).
        std::function<bool(const QPoint& topLeft, bool firstOfDrag)> dragTo;
        std::function<void()> released;
    };

    void setHandlers(Handlers h) { h_ = std::move(h); }
    void setTopmost(bool topmost);
    bool dragging() const { return dragging_; }
    // The picture shows its colour (false: "BLANK").
    bool showingColour() const { return colour_; }

protected:
    CornerMarker(int pictureId, const char* colour, int blinkMs);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Handlers h_;
    QLabel* picture_ = nullptr;
    const char* colourName_;
    QBasicTimer blink_;
    bool colour_ = true;
    bool dragging_ = false;
    bool moved_ = false;
    QPoint grabOffset_;
};

} // namespace recorder
