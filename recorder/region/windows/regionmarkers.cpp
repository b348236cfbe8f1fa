#include "recorder/region/windows/regionmarkers.h"

#include "platform/capture/capturebackend.h"
#include "platform/desktop/exactplacement.h"
#include "platform/desktop/x11desktop.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/region/markgeometry.h"
#include "recorder/region/regionstate.h"
#include "recorder/region/searchstate.h"
#include "recorder/region/windows/windowfinder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <unistd.h>

namespace recorder {

RegionMarkers::RegionMarkers(Hooks hooks) : hooks_(std::move(hooks)) {}

RegionMarkers::~RegionMarkers() {
    hideFrame();
    delete markWindow1_.data();
}

void RegionMarkers::showFrame() {
    hideFrame();
    const std::array<QRect, 4> rects = edgeWindowRects(MarkRect);
    for (int i = 0; i < 4; ++i) {
        auto* w = new EdgeWindow(EdgeIndex(i), rects[std::size_t(i)]);
        w->show();
        edges_[std::size_t(i)] = w;
    }
    drawnFrame_ = MarkRect;
}

void RegionMarkers::hideFrame() {
    for (QPointer<EdgeWindow>& w : edges_) {
        if (w)
            w->close();
        w = nullptr;
    }
}

QVector<EdgeWindow*> RegionMarkers::edgeWindows() const {
    QVector<EdgeWindow*> list;
    for (const QPointer<EdgeWindow>& w : edges_)
        if (w)
            list.append(w.data());
    return list;
}

void RegionMarkers::showRectStatus() {
    if (hooks_.status)
        hooks_.status(QStringLiteral("%1,%2,%3,%4 (%5,%6)")
                          .arg(MarkRect.left)
                          .arg(MarkRect.top)
                          .arg(MarkRect.right)
                          .arg(MarkRect.bottom)
                          .arg(MarkRect.right - MarkRect.left)
                          .arg(MarkRect.bottom - MarkRect.top));
}

void RegionMarkers::saveRegion(const ScreenRect& r, bool writeFile) {
    Settings& s = settings();
    setCaptureRect(s, r);
    if (writeFile)
        settingsStore().saveSettings();
}

void RegionMarkers::openMarkerWindow() {
    if (markWindow1_)
        return;
    searchShared().SearchState = kSearchMarking;
    redrawOnMouseMove_ = false;
    MarkWindow1::Handlers h;
    h.movedOrSized = [this](const ScreenRect& w, bool sized, int count) {
        markerMovedOrSized(w, sized, count);
    };
    h.mouseMoved = [this] {
        if (redrawOnMouseMove_) {
            redrawOnMouseMove_ = false;
            showFrame();
        }
        if (markWindow1_)
            markWindow1_->setFocus();
    };
    h.accept = [this] { accept(); };
    h.record = [this] { record(); };
    h.retry = [this] { retry(); };
    markWindow1_ = new MarkWindow1(MarkRect, facts().MainWindowTitle, std::move(h));
    markWindow1_->show();
    markWindow1_->raise();
    markWindow1_->activateWindow();
    showFrame();
}

void RegionMarkers::markerMovedOrSized(const ScreenRect& window, bool sized, int count) {
    if (sized) // the saved region follows every size, clipped to the desktop
        saveRegion(clippedToDesktop(window, DesktopRect), false);
    if (count <= 2)
        return; // the window's own placement when it opens
    MarkRect = shrunkByOne(window);
    if (sized) {
        if (markWindow1_)
            markWindow1_->destroyHint();
        redrawOnMouseMove_ = true;
    } else {
        showFrame();
    }
    showRectStatus();
}

void RegionMarkers::accept() {
    if (!markWindow1_)
        return;
    MarkRect = markWindow1_->windowRect();
    showRectStatus();
    saveRegion(MarkRect, true);
    DebugTrace(QStringLiteral("Region accepted: %1,%2,%3,%4")
                   .arg(MarkRect.left)
                   .arg(MarkRect.top)
                   .arg(MarkRect.right)
                   .arg(MarkRect.bottom));
    markWindow1_->destroyHint();
    markWindow1_->close();
    markWindow1_ = nullptr;
    FrameHidden = true;
    hideFrame();
    // Name the recording after the window that holds the region.
    RegionState& region = regionState();
    if (const auto holder = findRegionWindow(MarkRect)) {
        region.PickedWindowTitle = holder->title.left(999);
        region.RecordWindowTitle = region.PickedWindowTitle;
        DebugTrace(QStringLiteral("Region window: %1").arg(region.RecordWindowTitle));
    } else {
        region.RecordWindowTitle.clear();
    }
    if (hooks_.restorePanel)
        hooks_.restorePanel();
    searchShared().SearchState = kSearchIdle;
    if (hooks_.showMarkersButton)
        hooks_.showMarkersButton("SHOW_MARKERS");
}

void RegionMarkers::record() {
    if (!markWindow1_)
        return;
    // The pointer goes out of the way, straight down near the bottom edge.
    platform::X11Desktop desktop;
    desktop.movePointer(QPoint(desktop.pointer().x(), DesktopRect.bottom - 10));
    accept();
    RecordingState& rs = recordingState();
    if (!rs.StopRequest) {
        rs.StartRequest = true;
        if (hooks_.takeRequests)
            hooks_.takeRequests();
    }
}

void RegionMarkers::retry() {
    if (!markWindow1_)
        return;
    MarkRect = markWindow1_->windowRect();
    saveRegion(MarkRect, false);
    markWindow1_->close();
    markWindow1_ = nullptr;
    FrameHidden = true;
    hideFrame();
    if (hooks_.retrySearch)
        hooks_.retrySearch();
}

void RegionMarkers::frameToggle() {
    const RecordingState& rs = recordingState();
    if (rs.Recording) {
        if (hooks_.showMarkersButton)
            hooks_.showMarkersButton("SHOW_MARKERS");
        return;
    }
    if (!FrameHidden) {
        FrameHidden = true;
        hideFrame();
        searchShared().SearchState = kSearchIdle;
        if (hooks_.showMarkersButton)
            hooks_.showMarkersButton("SHOW_MARKERS");
        return;
    }
    const Settings& s = settings();
    MarkRect = {s.xTop, s.yTop, s.xBottom, s.yBottom};
    FrameHidden = false;
    openMarkerWindow();
}

void RegionMarkers::closeMarkerWindowAndHideFrame() {
    if (recordingState().PauseState)
        return;
    if (markWindow1_) {
        accept();
        FrameHidden = false;
    }
    hideFrame();
}

// ---- Around a recording -------------------------------------------------------

namespace {

// How long a start waits for the window manager to move the windows, and
// then for the windows they uncovered to draw themselves again.
constexpr int kMoveWaitMs = 1000;
constexpr int kRepaintWaitMs = 1000;
constexpr int kLookMs = 20;

bool transient(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

} // namespace

RecordingView& recordingView() {
    static RecordingView view;
    return view;
}

RecordingView::Kept* RecordingView::keptFor(QWidget* window) {
    for (Kept& k : kept_)
        if (k.window == window)
            return &k;
    return nullptr;
}

void RecordingView::keepOut(QWidget* w) {
    if (!active_ || !w || !w->isWindow() || !w->isVisible() || w->isMinimized() || transient(w))
        return;
    const QRect frame = w->frameGeometry();
    if (!frame.intersects(recorded_.adjusted(-kGap, -kGap, kGap, kGap)))
        return;
    Kept* kept = keptFor(w);
    if (kept && kept->how != Aside::Moved)
        return; // brought back by hand while no place was free: left to the user
    // A compositor that places the windows itself keeps a managed window
    // where it is (sway does): no time is lost waiting for a move.
    const bool movable = !platform::compositorPlacesWindows() ||
                         w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
    if (const std::optional<QPoint> at =
            movable ? placeAside(frame, recorded_, monitors_, kGap) : std::nullopt) {
        if (!kept)
            kept_.push_back({w, frame.topLeft(), Aside::Moved});
        w->move(*at);
        return;
    }
    putAway(w, kept, frame.topLeft());
}

void RecordingView::putAway(QWidget* w, Kept* kept, const QPoint& from) {
    // A frameless window has no way back from minimised but ours. Where a
    // compositor manages the windows, minimising is only a request it may
    // refuse (sway leaves the window in place), so windows are hidden there
    // too; but not a modal dialog: hiding would close it and lose what the
    // user entered.
    const bool hide = w->windowFlags().testFlag(Qt::FramelessWindowHint) ||
                      (platform::compositorPlacesWindows() && !w->isModal());
    const Aside how = hide ? Aside::Hidden : Aside::Minimised;
    if (kept)
        kept->how = how;
    else
        kept_.push_back({w, from, how});
    if (hide)
        w->hide();
    else
        w->showMinimized();
}

void RecordingView::putAwayUnmoved() {
    const QRect keep = recorded_.adjusted(-kGap, -kGap, kGap, kGap);
    for (Kept& k : kept_) {
        QWidget* w = k.window;
        if (!w || k.how != Aside::Moved || !w->isVisible() || !w->frameGeometry().intersects(keep))
            continue;
        DebugTrace(QStringLiteral("Recording view: the desktop keeps \"%1\" where it is; put away")
                       .arg(w->windowTitle()));
        putAway(w, &k, k.from);
    }
}

bool RecordingView::ownWindowsClear() {
    platform::X11Desktop desktop;
    if (!desktop.ok())
        return true;
    const QRect keep = recorded_.adjusted(-kGap, -kGap, kGap, kGap);
    for (const QRect& frame : desktop.processWindowFrames(qint64(::getpid())))
        if (frame.intersects(keep))
            return false;
    return true;
}

void RecordingView::begin(const QRect& recorded, const QVector<QRect>& monitors,
                          std::uintptr_t picked, bool keepPickedAbove,
                          std::function<void()> ready) {
    if (active_)
        end();
    active_ = true;
    recorded_ = recorded.normalized();
    monitors_ = monitors;
    kept_.clear();
    if (keepPickedAbove && picked) {
        platform::X11Desktop desktop;
        const platform::DesktopWindowInfo info = desktop.describe(platform::XWindow(picked));
        if (info.id && !info.above && desktop.setKeepAbove(info.id, true))
            raised_ = picked;
        DebugTrace(QStringLiteral("Recording view: the picked window %1 %2")
                       .arg(picked)
                       .arg(raised_        ? QStringLiteral("kept above the others")
                            : info.id == 0 ? QStringLiteral("is gone")
                                           : QStringLiteral("was above the others already")));
    }
    // What our windows show inside the rectangle now, to see it go. A
    // compositor draws what a window uncovers from the buffers it holds, at
    // once: nothing to wait for there (and a copy would first wait for the
    // shared screen's stream).
    copier_ = platform::compositorPlacesWindows()
                  ? nullptr
                  : platform::capture::captureBackend().makeCopier();
    uncovered_.clear();
    if (copier_) {
        platform::X11Desktop desktop;
        const QRect screen = desktop.rootRect();
        for (const QRect& frame : desktop.processWindowFrames(qint64(::getpid()))) {
            const QRect area = frame.intersected(recorded_).intersected(screen);
            if (area.isEmpty())
                continue;
            Uncovered part{area, std::vector<std::uint32_t>(std::size_t(area.width()) *
                                                            std::size_t(area.height()))};
            if (copier_->copy(area, part.pixels.data()) == platform::capture::kScreenCopyOk)
                uncovered_.push_back(std::move(part));
        }
    }
    qApp->installEventFilter(this);
    for (QWidget* w : QApplication::topLevelWidgets())
        keepOut(w);
    ready_ = std::move(ready);
    if (kept_.empty()) {
        nowReady();
        return;
    }
    wait_ = Wait::Moves;
    waited_.start();
    look_.start(kLookMs, this);
}

// Whether the windows beneath have drawn the uncovered parts: at most half of
// their pixels still show what was there before.
bool RecordingView::redrawn() const {
    if (!copier_)
        return true; // nothing to compare with: not waited for
    for (const Uncovered& part : uncovered_) {
        std::vector<std::uint32_t> now(part.pixels.size());
        if (copier_->copy(part.area, now.data()) != platform::capture::kScreenCopyOk)
            return true; // nothing to compare with: not waited for
        std::size_t same = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            same += (now[i] & 0xFFFFFFu) == (part.pixels[i] & 0xFFFFFFu) ? 1 : 0;
        if (same * 2 > now.size())
            return false;
    }
    return true;
}

void RecordingView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != look_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (wait_ == Wait::Moves) {
        const bool clear = ownWindowsClear();
        if (!clear && waited_.elapsed() < kMoveWaitMs)
            return;
        // A desktop that places the windows itself (a Wayland compositor
        // does) may keep them where they are: they leave the picture by
        // hiding instead.
        if (!clear)
            putAwayUnmoved();
        // The windows beneath draw what the moves uncovered.
        wait_ = Wait::Redraw;
        waited_.restart();
    }
    if (wait_ == Wait::Redraw && !redrawn() && waited_.elapsed() < kRepaintWaitMs)
        return;
    DebugTrace(QStringLiteral("Recording view: %1 window(s) kept out of %2,%3,%4,%5")
                   .arg(kept_.size())
                   .arg(recorded_.left())
                   .arg(recorded_.top())
                   .arg(recorded_.right() + 1)
                   .arg(recorded_.bottom() + 1));
    nowReady();
}

void RecordingView::nowReady() {
    look_.stop();
    wait_ = Wait::None;
    copier_.reset();
    uncovered_.clear();
    if (std::function<void()> ready = std::move(ready_)) {
        ready_ = nullptr;
        ready();
    }
}

void RecordingView::end() {
    if (!active_)
        return;
    active_ = false;
    // A start still waiting for the view does not go on.
    look_.stop();
    wait_ = Wait::None;
    copier_.reset();
    uncovered_.clear();
    ready_ = nullptr;
    qApp->removeEventFilter(this);
    for (const Kept& k : kept_) {
        QWidget* w = k.window;
        if (!w)
            continue;
        switch (k.how) {
        case Aside::Moved:
            w->move(k.from);
            break;
        case Aside::Minimised:
            if (w->isMinimized())
                w->showNormal();
            break;
        case Aside::Hidden:
            w->show();
            break;
        }
    }
    kept_.clear();
    if (raised_) {
        platform::X11Desktop desktop;
        const bool asked = desktop.setKeepAbove(platform::XWindow(raised_), false);
        DebugTrace(QStringLiteral("Recording view: the picked window %1 %2")
                       .arg(raised_)
                       .arg(asked ? QStringLiteral("no longer kept above")
                                  : QStringLiteral("cannot be set back")));
        raised_ = 0;
    }
}

bool RecordingView::eventFilter(QObject* watched, QEvent* event) {
    if (!active_ || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow())
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Before the window is mapped: it never shows inside the rectangle.
        keepOut(w);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // After the change, outside the handler that made it.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] { keepOut(window); });
        break;
    default:
        break;
    }
    return false;
}

void beginRecordingViewFromSettings(std::function<void()> ready) {
    const Settings& s = settings();
    const RegionState& region = regionState();
    QVector<QRect> monitors = region.Monitors;
    if (monitors.isEmpty()) {
        platform::X11Desktop desktop;
        for (const platform::MonitorInfo& m : desktop.monitors())
            monitors.append(m.rect);
    }
    const QRect recorded(QPoint(s.xTop, s.yTop), QPoint(s.xBottom - 1, s.yBottom - 1));
    recordingView().begin(recorded, monitors, region.PickedWindow, s.SetTopWindow == 1,
                          std::move(ready));
}

} // namespace recorder
