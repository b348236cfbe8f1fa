/*
 * Runs the hand-marking workflow over the shared RegionMarkers. A drag target's hover and drop
 * searches pick the window under the pointer and set MarkRect, and two corner markers' drags edit
 * MarkRect corner by corner. Drops and marker releases save MarkRect as the capture rectangle,
 * show the edge frame, report it on the status line and restore the panel later. The drag target
 * and hint are held through QPointer, which turns null once a window is destroyed, while the
 * markers are owned outright, created on first use and parked on the panel until placed.
 */
#include "recorder/region/windows/manualmarking.h"

#include "platform/bus/windowbus.h"
#include "platform/desktop/playsound.h"
#include "platform/desktop/x11desktop.h"
#include "recorder/core/messages.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/region/markgeometry.h"
#include "recorder/region/windows/windowfinder.h"

#include <QTimer>
#include <QWidget>

namespace recorder {
namespace {

QString panelTitle() {
    return QString::fromUtf8(titles::kPanel.data(), qsizetype(titles::kPanel.size()));
}

void playSuccessSound() {
    platform::playSoundAsync(SettingsStore::programFile(QStringLiteral("sound1.wav")));
}

} // namespace

ManualMarking::ManualMarking(RegionMarkers& markers, Hooks hooks)
    : markers_(markers), hooks_(std::move(hooks)) {}

// QPointer does not own its window, so whichever windows are still alive are deleted here; a null
// pointer deletes nothing.
ManualMarking::~ManualMarking() {
    delete target_.data();
    delete info_.data();
}

void ManualMarking::status(const QString& text) {
    if (hooks_.status)
        hooks_.status(text);
}

QString ManualMarking::markRectText() const {
    const ScreenRect& m = markers_.MarkRect;
    // Text form left,top,right,bottom (width,height): a MarkRect of 10,20,110,70 reads
    // 10,20,110,70 (100,50).
    return QStringLiteral("%1,%2,%3,%4 (%5,%6)")
        .arg(m.left)
        .arg(m.top)
        .arg(m.right)
        .arg(m.bottom)
        .arg(m.right - m.left)
        .arg(m.bottom - m.top);
}

bool ManualMarking::saveMarkRect() {
    Settings& s = settings();
    const ScreenRect& m = markers_.MarkRect;
    setCaptureRect(s, m);
    // A zero result from saveSettings counts as failure; callers then stop before showing the
    // region.
    return settingsStore().saveSettings() != 0;
}

void ManualMarking::showRegion() {
    // This desktop counts as Windows 6 or later: the edge frame shows it.
    markers_.showFrame();
}

// ---- The drag target ---------------------------------------------------------

void ManualMarking::toggleDragTarget(const QPoint& pressPoint) {
    // A second press while the target exists ends the mode instead of creating another target.
    if (target_) {
        endDragMode();
        return;
    }
    manualMode_ = true;
    playSuccessSound();
    // Any earlier hint is deleted first. The new one appears at the panel's bottom-left corner, or
    // at the press point when the panel geometry is not valid.
    delete info_.data();
    const QRect panel = hooks_.panel ? hooks_.panel->frameGeometry() : QRect();
    info_ = new MarkInfoDlg(false, panel.isValid() ? panel.bottomLeft() : pressPoint);
    info_->show();

    MarkWindow2::Handlers h;
    h.panelRect = [this] { return hooks_.panel ? hooks_.panel->frameGeometry() : QRect(); };
    // Each move shows the position on the status line, and the hint closes once the target's
    // position leaves the panel's frame.
    h.moved = [this](const QPoint& p) {
        status(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
        if (info_ && target_ && hooks_.panel &&
            !hooks_.panel->frameGeometry().contains(target_->pos()))
            info_->close();
    };
    h.hover = [this](const QPoint& p) { hoverAt(p); };
    h.idleTick = [this] { markers_.hideFrame(); };
    h.dropped = [this](const QPoint& p) { dropAt(p); };
    h.droppedOnPanel = [this] {
        // Back on the panel: the mode ends and the region stays as it was.
        platform::postMessage(panelTitle(), messages().UpdateTarvo, 0, 0);
        if (target_)
            target_->hide();
        // The target is hidden at once but the mode ends 200 ms later, outside the target's own
        // callback.
        QTimer::singleShot(200, this, [this] { endDragMode(); });
    };
    target_ = new MarkWindow2(pressPoint, std::move(h));
    target_->show();
    // pressAt starts the target's drag right away, so the same press that showed it keeps
    // dragging.
    target_->pressAt(pressPoint);
}

void ManualMarking::endDragMode() {
    manualMode_ = false;
    if (target_)
        target_->close();
    target_ = nullptr;
    if (info_)
        info_->close();
    if (hooks_.getVideoButton)
        hooks_.getVideoButton(false);
}

// The window the drag target is over at `p` (the target itself left out).
std::optional<PointPick> ManualMarking::windowAtPoint(const QPoint& p, PointSearch search) const {
    platform::X11Desktop desktop;
    // The target's own window id is passed so the search can leave it out.
    const WindowHandle target = target_ ? WindowHandle(target_->winId()) : 0;
    const auto rows = pointRows(
        topLevelWindowFacts(desktop),
        [&desktop](WindowHandle w) {
            QVector<WindowFacts> list;
            for (const platform::DesktopWindowInfo& d : desktop.descendants(w))
                list.append(windowFacts(d));
            return list;
        },
        p, search, target);
    return pickAtPoint(rows, p, search);
}

void ManualMarking::hoverAt(const QPoint& p) {
    const auto pick = windowAtPoint(p, PointSearch::Hover);
    if (!pick)
        return;
    markers_.MarkRect = pick->window.rect;
    const ScreenRect& m = markers_.MarkRect;
    // The frame is redrawn only for a rectangle with positive right and bottom that differs from
    // the last one drawn, so hovering over one window does not redraw on every move.
    if (m.right > 0 && m.bottom > 0 && !(m == hoverDrawn_)) {
        hoverDrawn_ = m;
        markers_.showFrame();
    }
}

void ManualMarking::dropAt(const QPoint& p) {
    platform::postMessage(panelTitle(), messages().UpdateTarvo, 0, 0);
    const auto pick = windowAtPoint(p, PointSearch::Drop);
    // AutoWnd is set to 1 even when nothing is found. With no pick, the previous MarkRect is kept
    // and saved if its right and bottom are non-zero.
    settings().AutoWnd = 1;
    if (pick) {
        playSuccessSound();
        markers_.MarkRect = pick->window.rect;
    }
    const ScreenRect& m = markers_.MarkRect;
    if (m.right != 0 && m.bottom != 0) {
        if (!saveMarkRect()) {
            endDragMode();
            return;
        }
        // The picked row's keep-above flag is cleared 200 ms later on a fresh desktop connection;
        // only the handle is captured.
        if (pick && pick->rowTop) {
            const WindowHandle top = pick->rowTop;
            QTimer::singleShot(200, this, [top] {
                platform::X11Desktop d;
                d.setKeepAbove(top, false);
            });
        }
        if (target_)
            target_->close();
        target_ = nullptr;
        // The corner markers are placed 250 ms after the target closes.
        QTimer::singleShot(250, this, [this] { placeMarkers(); });
        status(QStringLiteral("%1,%2,%3,%4").arg(m.left).arg(m.top).arg(m.right).arg(m.bottom));
    }
    // Runs in every case; the target pointer may already be null here, which endDragMode checks.
    endDragMode();
}

// ---- Corner markers ----------------------------------------------------------

void ManualMarking::createMarkers() {
    // Each marker is created once, with handlers that route its drags and releases back to this
    // object.
    if (!left_) {
        left_ = std::make_unique<LeftDlg>();
        left_->setHandlers({[this](const QPoint& to, bool first) { return leftDragTo(to, first); },
                            [this] { leftReleased(); }});
    }
    if (!right_) {
        right_ = std::make_unique<RightDlg>();
        right_->setHandlers(
            {[this](const QPoint& to, bool first) { return rightDragTo(to, first); },
             [this] { rightReleased(); }});
    }
    // Without a panel the markers are shown wherever they already are.
    if (hooks_.panel) {
        const MarkerPlaces parked =
            parkedMarkerPlaces(hooks_.panel->frameGeometry(), hooks_.panel->size());
        left_->move(parked.left);
        right_->move(parked.right);
    }
    left_->show();
    right_->show();
}

void ManualMarking::parkMarkers() {
    // Nothing happens while paused, so markers and frame stay as they are.
    if (recordingState().PauseState)
        return;
    createMarkers();
    left_->setTopmost(true);
    right_->setTopmost(true);
    if (target_)
        target_->close();
    target_ = nullptr;
    markers_.hideFrame();
    manualMode_ = false;
    if (hooks_.getVideoButton)
        hooks_.getVideoButton(false);
}

void ManualMarking::placeMarkers() {
    createMarkers();
    markers_.FrameHidden = false;
    const MarkerPlaces places = markerPlaces(markers_.MarkRect, markers_.DesktopRect);
    left_->move(places.left);
    right_->move(places.right);
    left_->setTopmost(true);
    right_->setTopmost(true);
    // Windows 6 and later, or a running recording: the edge frame.
    markers_.showFrame();
}

void ManualMarking::cornerToggle() {
    const Settings& s = settings();
    // MarkRect is rebuilt from the saved corners, with left and top moved out by the marker size
    // so they name the left marker's top-left: xTop 100 gives left 86. Left and top are set back
    // to the corner after the markers move.
    markers_.MarkRect = {s.xTop - kCornerMarkerSize, s.yTop - kCornerMarkerSize, s.xBottom,
                         s.yBottom};
    // The toggle follows FrameHidden: a shown frame is hidden and the markers parked, while a
    // hidden one gets the markers placed at the saved corners.
    if (!markers_.FrameHidden) {
        if (info_)
            info_->close();
        markers_.FrameHidden = true;
        parkMarkers();
        markers_.hideFrame();
        return;
    }
    createMarkers();
    // The corner hint appears only on the first toggle that places markers.
    if (!cornerHintShown_) {
        cornerHintShown_ = true;
        delete info_.data();
        const QRect panel = hooks_.panel ? hooks_.panel->frameGeometry() : QRect();
        info_ = new MarkInfoDlg(true, panel.isValid() ? panel.bottomLeft() : QPoint());
        info_->show();
    }
    markers_.FrameHidden = false;
    // The left marker's bottom-right corner touches the upper-left corner of the region, and the
    // right marker's top-left is the lower-right corner.
    left_->move(s.xTop - kCornerMarkerSize, s.yTop - kCornerMarkerSize);
    right_->move(s.xBottom, s.yBottom);
    left_->setTopmost(true);
    right_->setTopmost(true);
    left_->raise(); // above the hint, which may cover the corner
    right_->raise();
    markers_.MarkRect.left = s.xTop;
    markers_.MarkRect.top = s.yTop;
    if (!recordingState().Recording)
        showRegion();
}

void ManualMarking::keepOnTop() {
    if (!left_ || !right_)
        return;
    // OnTop 0 takes the markers out of the topmost layer.
    const bool onTop = settings().OnTop != 0;
    left_->setTopmost(onTop);
    right_->setTopmost(onTop);
}

void ManualMarking::dragMoved(bool firstOfDrag) {
    if (hooks_.showMarkersButton)
        hooks_.showMarkersButton("HOME");
    // While OnTop is 0 the markers lose their topmost flag as soon as a drag moves them.
    if (settings().OnTop == 0) {
        left_->setTopmost(false);
        right_->setTopmost(false);
    }
    status(markRectText());
    // The first accepted move of a drag clears FrameHidden.
    if (firstOfDrag)
        markers_.FrameHidden = false;
    if (hooks_.panel)
        hooks_.panel->update();
}

bool ManualMarking::leftDragTo(const QPoint& topLeft, bool firstOfDrag) {
    // A refused move changes nothing. When accepted, the marker's top-left plus the marker size
    // becomes MarkRect's left and top: a marker at 86,86 gives 100,100.
    if (leftMarkerMoveRefused(topLeft, markers_.MarkRect, settings().AutoWnd))
        return false;
    markers_.MarkRect.left = topLeft.x() + kCornerMarkerSize;
    markers_.MarkRect.top = topLeft.y() + kCornerMarkerSize;
    dragMoved(firstOfDrag);
    return true;
}

bool ManualMarking::rightDragTo(const QPoint& topLeft, bool firstOfDrag) {
    if (rightMarkerMoveRefused(topLeft, markers_.MarkRect, settings().AutoWnd))
        return false;
    // The right marker's top-left is the lower-right corner itself, so it is copied unchanged.
    markers_.MarkRect.right = topLeft.x();
    markers_.MarkRect.bottom = topLeft.y();
    dragMoved(firstOfDrag);
    return true;
}

void ManualMarking::restorePanelLater() {
    if (hooks_.panel)
        hooks_.panel->update();
    // After one second the panel is restored and raised, and the update message is delivered with
    // sendMessage rather than posted.
    QTimer::singleShot(1000, this, [this] {
        if (hooks_.panel) {
            hooks_.panel->showNormal();
            hooks_.panel->raise();
        }
        platform::sendMessage(panelTitle(), messages().UpdateTarvo, 0, 0);
    });
}

void ManualMarking::leftReleased() {
    const ScreenRect& m = markers_.MarkRect;
    // The left release saves only when right and bottom are both non-zero. A failed save returns
    // before the panel is restored.
    if (m.right != 0 && m.bottom != 0) {
        if (!saveMarkRect())
            return;
        showRegion();
        status(markRectText());
        pickedWindowDone_ = true;
    }
    restorePanelLater();
}

void ManualMarking::rightReleased() {
    status(markRectText());
    // The right release saves without checking MarkRect. fullscreenAfterRelease then picks a
    // Fullscreen value from MarkRect and the two monitor rectangles, and settings are saved again
    // only when that value changed.
    if (!saveMarkRect())
        return;
    pickedWindowDone_ = true;
    showRegion();
    Settings& s = settings();
    const int fullscreen = fullscreenAfterRelease(
        s.Fullscreen, markers_.MarkRect, markers_.PrimaryMonitorRect, markers_.SecondMonitorRect);
    if (fullscreen != s.Fullscreen) {
        s.Fullscreen = fullscreen;
        settingsStore().saveSettings();
    }
    restorePanelLater();
}

void ManualMarking::setMarkersShown(bool shown) {
    // Both markers are visited, and a marker not yet created is skipped.
    for (QWidget* marker :
         {static_cast<QWidget*>(left_.get()), static_cast<QWidget*>(right_.get())})
        if (marker)
            marker->setVisible(shown);
}

} // namespace recorder
