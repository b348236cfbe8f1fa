/*
 * Implements a translucent, frameless, always-on-top window that the user moves, sizes and clicks
 * to mark a rectangle. Presses near the border start a system resize, and presses elsewhere become
 * a system move once the pointer travels far enough. A press released without such travel calls
 * accept. Every move or resize raises moves_ and reports the new rectangle to the movedOrSized
 * handler, and resizes also lay out the buttons and centre the hint.
 */
#include "recorder/region/windows/markwindow1.h"

#include "platform/desktop/exactplacement.h"

#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

namespace recorder {
namespace {

constexpr int kGrip = 8;      // pixels along the border that size the window
constexpr int kDragStart = 4; // pointer travel that turns a press into a move
// Opacity as a fraction, 100 of 255, about 0.39.
constexpr double kOpacity = 100.0 / 255.0;

} // namespace

MarkWindow1::MarkWindow1(const ScreenRect& at, const QString& programName, Handlers handlers)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           platform::exactPlacement()),
      h_(std::move(handlers)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("%1 - Move me! Size me! Click me!").arg(programName));
    setMouseTracking(true);
    setMinimumSize(40, 40);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    // Each button takes its numeric id as object name and calls its handler, if set, when clicked.
    // The lambda holds its own copy of the handler taken at construction.
    const auto button = [&](const char* text, int id, const std::function<void()>& handler) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::number(id));
        b->setFont(font);
        b->adjustSize();
        connect(b, &QPushButton::clicked, this, [handler] {
            if (handler)
                handler();
        });
        return b;
    };
    record_ = button("Record", 1218, h_.record);
    accept_ = button("Accept", 1219, h_.accept);
    retry_ = button("Retry", 1220, h_.retry);

    // The "RESIZE" hint: a picture of the three verbs, centred.
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("300"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setText(QStringLiteral("Move me! Size me! Click me!"));
    hint_->setStyleSheet(QStringLiteral("background: #303030; color: #00ff00; font-weight: bold;"));
    hint_->resize(250, 50);

    setWindowOpacity(kOpacity);
    setGeometry(at.toQRect());
    // The buttons are laid out right away rather than waiting for a resize event.
    layoutButtons();
}

ScreenRect MarkWindow1::windowRect() const {
    return ScreenRect::fromQRect(geometry());
}

void MarkWindow1::destroyHint() {
    delete hint_;
    hint_ = nullptr;
}

// Buttons stack down the left side as Record, Retry, Accept under a 4-pixel margin with 2-pixel
// gaps: buttons 30 high sit at y 4, 36 and 68. The hint is centred only while it exists.
void MarkWindow1::layoutButtons() {
    const int h = record_->height();
    record_->move(4, 4);
    retry_->move(4, h + 6);
    accept_->move(4, 2 * h + 8);
    if (hint_)
        hint_->move(width() / 2 - hint_->width() / 2, height() / 2 - hint_->height() / 2);
}

void MarkWindow1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // One counter is shared by moves and resizes, so the handler sees a single running count of
    // both.
    ++moves_;
    if (h_.movedOrSized)
        h_.movedOrSized(windowRect(), false, moves_);
}

void MarkWindow1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ++moves_;
    layoutButtons();
    if (h_.movedOrSized)
        h_.movedOrSized(windowRect(), true, moves_);
}

Qt::Edges MarkWindow1::edgesAt(const QPoint& p) const {
    Qt::Edges edges;
    // With kGrip 8 in a 100-wide window, x 0 to 7 is the left edge and 92 to 99 the right; a
    // corner sets two edges.
    if (p.x() < kGrip)
        edges |= Qt::LeftEdge;
    if (p.x() >= width() - kGrip)
        edges |= Qt::RightEdge;
    if (p.y() < kGrip)
        edges |= Qt::TopEdge;
    if (p.y() >= height() - kGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

void MarkWindow1::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // When the platform starts a system resize the press is not recorded, so neither a move nor a
    // click follows from it.
    if (edges && windowHandle() && windowHandle()->startSystemResize(edges))
        return;
    pressed_ = true;
    pressAt_ = event->globalPosition().toPoint();
}

void MarkWindow1::mouseMoveEvent(QMouseEvent* event) {
    if (h_.mouseMoved)
        h_.mouseMoved();
    // A Manhattan travel of kDragStart or more turns the press into a system move. Clearing
    // pressed_ first keeps the later release from counting as a click.
    if (pressed_ &&
        (event->globalPosition().toPoint() - pressAt_).manhattanLength() >= kDragStart) {
        pressed_ = false;
        if (windowHandle())
            windowHandle()->startSystemMove();
    }
}

void MarkWindow1::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    // Only a left press still pending and released inside the window counts as a click.
    if (click && rect().contains(event->position().toPoint()) && h_.accept)
        h_.accept(); // "Click me!"
}

// A dark fill with a 2-pixel green border inset by one pixel.
void MarkWindow1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
    painter.setPen(QPen(QColor(0, 255, 0), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

} // namespace recorder
