/*
 * Drives the marked region of the automatic mode: the four edge windows drawn around MarkRect, the
 * marker window with its Accept, Record and Retry buttons, and the panel's frame toggle. MarkRect
 * is the shared rectangle. The toggle sets it from the saved settings, dragging or sizing the
 * marker window moves it, and accept or retry writes it back to the settings. SearchState becomes
 * kSearchMarking while the marker window opens, and returns to kSearchIdle on accept or when the
 * toggle hides the frame.
 */
#include "recorder/region/regionmarkers.h"

#include "platform/desktop/x11desktop.h"
#include "recorder/core/messages.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/region/markgeometry.h"
#include "recorder/region/regionstate.h"
#include "recorder/region/searchstate.h"
#include "recorder/region/windowfinder.h"

namespace recorder {

RegionMarkers::RegionMarkers(Hooks hooks) : hooks_(std::move(hooks)) {}

// Edge windows are closed. The marker window is deleted directly; after it has been destroyed the
// QPointer yields null, and deleting null does nothing.
RegionMarkers::~RegionMarkers() {
    hideFrame();
    delete markWindow1_.data();
}

void RegionMarkers::showFrame() {
    // Old edge windows are closed first, so repeated calls never leave more than four open.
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
        // Each slot is cleared even if its window already went away, so edgeWindows returns an
        // empty list after hiding.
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

// Example: MarkRect 100,50,740,410 gives the status "100,50,740,410 (640,360)".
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

// Copies the rectangle into the settings' corner fields; the settings file is saved only when
// writeFile is set.
void RegionMarkers::saveRegion(const ScreenRect& r, bool writeFile) {
    Settings& s = settings();
    s.xTop = r.left;
    s.yTop = r.top;
    s.xBottom = r.right;
    s.yBottom = r.bottom;
    if (writeFile)
        settingsStore().saveSettings();
}

void RegionMarkers::openMarkerWindow() {
    // A call while the marker window is open does nothing.
    if (markWindow1_)
        return;
    searchShared().SearchState = kSearchMarking;
    // No redraw is pending when the window opens. A resize sets the flag so the frame is redrawn
    // at the next mouse move.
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
        // Focus returns to the marker window at every mouse move.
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
    // The frame is drawn at once around the starting MarkRect.
    showFrame();
}

void RegionMarkers::markerMovedOrSized(const ScreenRect& window, bool sized, int count) {
    if (sized) // the saved region follows every size, clipped to the desktop
        saveRegion(clippedToDesktop(window, DesktopRect), false);
    // When count is 2 or less, a resize still updates the saved region, but MarkRect, the frame
    // and the status are left alone.
    if (count <= 2)
        return; // the window's own placement when it opens
    // MarkRect takes the window rectangle as shrunkByOne returns it.
    MarkRect = shrunkByOne(window);
    // While sizing, the frame is not redrawn at each step: the hint is removed and the redraw
    // waits for the next mouse move. A plain move redraws the frame at once.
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
    // The accepted region is the marker window's current rectangle. It is written to the settings
    // file, whereas moves and resizes only update the settings in memory.
    MarkRect = markWindow1_->windowRect();
    showRectStatus();
    saveRegion(MarkRect, true);
    markWindow1_->destroyHint();
    markWindow1_->close();
    // Cleared so that accept, record and retry called again return at once.
    markWindow1_ = nullptr;
    FrameHidden = true;
    hideFrame();
    // Name the recording after the window that holds the region.
    RegionState& region = regionState();
    // The title of the top-level window holding the region, cut to 999 characters, becomes both
    // the picked and the recorded title. Without such a window only the recorded title is cleared.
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
    // accept runs after the pointer move, so the region and the settings are final before the
    // start request.
    accept();
    RecordingState& rs = recordingState();
    // A pending stop request blocks the start. Otherwise the start request is set and the panel's
    // restartTimer1 hook runs if it exists.
    if (!rs.StopRequest) {
        rs.StartRequest = true;
        if (panelHooks().restartTimer1)
            panelHooks().restartTimer1();
    }
}

void RegionMarkers::retry() {
    if (!markWindow1_)
        return;
    // Retry saves the rectangle to the settings in memory only and does not change SearchState
    // here.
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
    // While recording, the toggle only resets the button picture and the region stays as it is.
    if (rs.Recording) {
        if (hooks_.showMarkersButton)
            hooks_.showMarkersButton("SHOW_MARKERS");
        return;
    }
    // A region that is showing is hidden, and the search state returns to idle.
    if (!FrameHidden) {
        FrameHidden = true;
        hideFrame();
        searchShared().SearchState = kSearchIdle;
        if (hooks_.showMarkersButton)
            hooks_.showMarkersButton("SHOW_MARKERS");
        return;
    }
    const Settings& s = settings();
    // Opening starts from the saved corners, not from the last MarkRect.
    MarkRect = {s.xTop, s.yTop, s.xBottom, s.yBottom};
    FrameHidden = false;
    openMarkerWindow();
}

void RegionMarkers::closeMarkerWindowAndHideFrame() {
    // Nothing changes while paused.
    if (recordingState().PauseState)
        return;
    if (markWindow1_) {
        // accept sets FrameHidden to true, and it is then put back to false. The next toggle
        // therefore takes the hide branch instead of reopening the markers.
        accept();
        FrameHidden = false;
    }
    hideFrame();
}

} // namespace recorder
