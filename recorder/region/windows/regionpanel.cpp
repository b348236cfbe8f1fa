/*
 * Connects the main panel to region finding. It builds the automatic-mode RegionMarkers and the
 * manual-mode ManualMarking with hooks that lead back to the panel's access callbacks, and it runs
 * the screen set-up on the first tick. A GetVideo press becomes either a manual drag target or a
 * motion search on a worker thread, and the search reports back through onDetectionResult.
 * Callbacks from the tracker and title-capture threads are queued onto this object's thread. The
 * shared SearchState and SearchCancel, together with pressHandling_, keep overlapping presses from
 * starting two searches.
 */
#include "recorder/region/windows/regionpanel.h"

#include "platform/capture/capturebackend.h"
#include "platform/core/messagebox.h"
#include "platform/desktop/playsound.h"
#include "platform/desktop/x11desktop.h"
#include "recorder/core/desktopnotes.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/trace.h"
#include "recorder/region/browsertitle.h"
#include "recorder/region/motionsearch.h"
#include "recorder/region/regionstate.h"
#include "recorder/region/searchscope.h"
#include "recorder/region/searchstate.h"
#include "recorder/region/windows/x11searchenvironment.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace recorder {

RegionPanel::RegionPanel(PanelAccess access) : access_(std::move(access)) {
    RegionMarkers::Hooks hooks;
    hooks.status = [this](const QString& text) { status(text); };
    hooks.restorePanel = [this] { showPanel(); };
    // Retry passes pressed as false, so it leaves pressHandling_ alone.
    hooks.retrySearch = [this] {
        startSearch(QStringLiteral("Searching for motion video. Start your video now."), false);
    };
    hooks.showMarkersButton = [this](const char* picture) {
        if (access_.showMarkersButton)
            access_.showMarkersButton(picture);
    };
    // Passed through unchanged; it may be empty.
    hooks.takeRequests = access_.takeRequests;
    markers_ = std::make_unique<RegionMarkers>(std::move(hooks));
    ManualMarking::Hooks manualHooks;
    manualHooks.panel = access_.window;
    manualHooks.status = [this](const QString& text) { status(text); };
    manualHooks.getVideoButton = [this](bool pressed) { getVideoButton(pressed); };
    manualHooks.showMarkersButton = access_.showMarkersButton;
    manual_ = std::make_unique<ManualMarking>(*markers_, std::move(manualHooks));
    // The second callable gives the tracker an atomic read of whether a recording runs.
    tracker_ = std::make_unique<PickedWindowTracker>(
        [this](WindowHandle window, const QString& title) {
            // From the tracker's thread to this one.
            QMetaObject::invokeMethod(
                this, [this, window, title] { picked(window, title); }, Qt::QueuedConnection);
        },
        [] { return recordingState().Recording.load(); });
    getVideoMessage_ = platform::registerWindowMessage(getVideoMessageName());
}

// The recording view ends first so kept-out windows go back. SearchCancel is then set so a running
// search stops, and the join can return.
RegionPanel::~RegionPanel() {
    recordingView().end();
    recordedTitle_.reset();
    tracker_->stop();
    searchShared().SearchCancel = true;
    if (search_.joinable())
        search_.join();
}

void RegionPanel::status(const QString& text) {
    if (access_.status)
        access_.status(text);
}

void RegionPanel::getVideoButton(bool pressed) {
    if (access_.getVideoButton)
        access_.getVideoButton(pressed);
}

void RegionPanel::showPanel() {
    if (access_.window) {
        access_.window->showNormal();
        access_.window->raise();
    }
}

void RegionPanel::picked(WindowHandle window, const QString& title) {
    RegionState& region = regionState();
    region.PickedWindow = window;
    region.PickedWindowTitle = title;
    // During a recording the recording's name stays fixed, while the status line still follows
    // each pick.
    if (!recordingState().Recording)
        region.RecordWindowTitle = title;
    status(cleanTitle(title, region.BrowserExe));
}

void RegionPanel::panelTick() {
    ++ticks_;
    // On the first tick the screen set-up runs and, in manual mode (AutoMark 0), the corner
    // markers are made. The tracker starts on the third tick.
    if (ticks_ == 1) {
        runScreenSetup();
        if (settings().AutoMark == 0) {
            manual_->createMarkers();
            manual_->keepOnTop();
        }
    }
    if (ticks_ == 3)
        tracker_->start();
}

void RegionPanel::runScreenSetup() {
    platform::X11Desktop desktop;
    ScreenSetupInputs in;
    const QRect work = desktop.workArea();
    for (const platform::MonitorInfo& m : desktop.monitors()) {
        // Each monitor keeps its own work part. A monitor with no share of the work area uses its
        // whole rectangle: work (0,0,1920x1050) and a monitor at (1920,0) give an empty
        // intersection, so the full monitor is used.
        const QRect part = work.intersected(m.rect);
        in.monitors.append(
            {ScreenRect::fromQRect(m.rect), ScreenRect::fromQRect(part.isEmpty() ? m.rect : part)});
    }
    const Settings& s = settings();
    in.screenSetting = s.Screen;
    in.savedRegion = {s.xTop, s.yTop, s.xBottom, s.yBottom};
    if (QScreen* primary = QGuiApplication::primaryScreen())
        in.devicePixelRatio = primary->devicePixelRatio();
    screen_ = screenSetup(in);
    monitors_ = in.monitors;

    // The set-up results are copied into the settings store, the region state and the markers,
    // which read them later.
    settingsStore().MonitorCount = screen_.MonitorCount;
    if (screen_.forceMonitor1)
        settings().Monitor = 1;
    RegionState& region = regionState();
    region.WidthScale = screen_.WidthScale;
    region.HeightScale = screen_.HeightScale;
    region.ScalingActive = screen_.ScalingActive;
    region.DesktopBounds = desktop.rootRect();
    region.Monitors.clear();
    for (const MonitorArea& m : in.monitors)
        region.Monitors.append(m.rect.toQRect());
    markers_->DesktopRect = screen_.DesktopRect;
    markers_->PrimaryMonitorRect = screen_.PrimaryMonitorRect;
    markers_->SecondMonitorRect = screen_.SecondMonitorRect;
}

void RegionPanel::sayWhatTheDesktopLacks() {
    // Asked with no window: a WholeScreen answer means the whole screen is searched whatever is
    // picked, and the note about this is shown once.
    if (searchScope(platform::capture::captureBackend(), WindowHandle(0)) ==
        SearchScope::WholeScreen)
        desktopNotes().sayOnce(DesktopLack::PickedWindow, pickedWindowNote());
}

void RegionPanel::pressGetVideo() {
    // The pointer position becomes the press point where manual mode places its drag target.
    pressGetVideo(QCursor::pos());
}

void RegionPanel::showMarkers() {
    if (settings().AutoMark == 0)
        manual_->cornerToggle();
    else
        markers_->frameToggle();
}

void RegionPanel::pressGetVideo(const QPoint& pressPoint) {
    // During a recording a press only pops the button back.
    if (recordingState().Recording) {
        getVideoButton(false);
        return;
    }
    RegionState& region = regionState();
    const SearchScope scope =
        searchScope(platform::capture::captureBackend(), WindowHandle(region.PickedWindow));
    // A second whole-screen press before the search starts gets a status line. For other scopes, a
    // missing window or a press still being handled gets the message box.
    if (scope == SearchScope::WholeScreen) {
        // The search of the last press starts in a moment: this press is
        // answered on the status line, not dropped without a word.
        if (pressHandling_) {
            status(QStringLiteral("GetVideo: the search is starting. Please wait..."));
            return;
        }
    } else if (scope == SearchScope::NoWindowSelected || pressHandling_) {
        platform::messageBox(
            QStringLiteral("No window selected. Click the window outside the video area"));
        getVideoButton(false);
        return;
    }
    // Until the press is handled, a second press is refused; a search holds
    // it until the search has started.
    pressHandling_ = true;
    // Clears pressHandling_ on every return below, unless held is set. It is set only when a
    // search is scheduled, and the search's timer then clears the flag.
    struct Done {
        bool& flag;
        bool held = false;
        ~Done() {
            if (!held)
                flag = false;
        }
    } done{pressHandling_};

    // A plug-in video window inside a browser is the fallback rectangle.
    FallbackRect = {};
    const WindowHandle picked = WindowHandle(region.PickedWindow);
    QString title;
    if (scope == SearchScope::PickedWindow) {
        platform::X11Desktop desktop;
        title = desktop.describe(picked).title.left(kTitleReadChars);
    } else {
        desktopNotes().sayOnce(DesktopLack::PickedWindow, pickedWindowNote());
    }
    if (const auto plugin =
            scope == SearchScope::PickedWindow ? findPluginWindow(picked, title) : std::nullopt) {
        region.BrowserExe.clear();
        FallbackRect = *plugin;
        // Screen pixels are brought back to unscaled ones: with WidthScale 1.5, left 300 becomes
        // 200, truncated by int.
        if (region.ScalingActive) {
            FallbackRect.left = int(FallbackRect.left / region.WidthScale);
            FallbackRect.right = int(FallbackRect.right / region.WidthScale);
            FallbackRect.top = int(FallbackRect.top / region.HeightScale);
            FallbackRect.bottom = int(FallbackRect.bottom / region.HeightScale);
        }
    }
    // Shown pressed here; each path below pops it back later.
    getVideoButton(true);

    if (settings().AutoMark == 0) {
        manual_->toggleDragTarget(pressPoint);
        return;
    }

    SearchShared& shared = searchShared();
    // Any stale cancel is cleared first. A press while a search runs then sets it again, so that
    // press cancels the search.
    shared.SearchCancel = false;
    if (shared.SearchState == kSearchRunning) {
        shared.SearchCancel = true;
        return;
    }
    // A press while the marker window is open accepts its rectangle as the region.
    if (shared.SearchState == kSearchMarking && markers_->markerWindow()) {
        markers_->accept();
        shared.SearchState = kSearchIdle;
        getVideoButton(false);
        return;
    }
    done.held = true;
    startSearch(QStringLiteral("Start video now. Click GetVideo to cancel."), true);
}

void RegionPanel::startSearch(const QString& statusText, bool pressed) {
    SearchShared& shared = searchShared();
    // Running is set before the delay, so a press during that second cancels the search that is
    // about to start.
    shared.SearchState = kSearchRunning;
    status(statusText);
    // The user gets a second to start the video; a program that closes
    // meanwhile searches no more.
    QTimer::singleShot(kSearchStartDelayMs, this, [this, pressed] {
        // Only a search started by a press releases the press lock.
        if (pressed)
            pressHandling_ = false;
        runSearch();
    });
}

void RegionPanel::runSearch() {
    // The last search has reported; it may still be in its closing wait.
    if (search_.joinable())
        search_.join();
    // Run again so monitor changes since start-up are seen.
    runScreenSetup();
    // The monitor that holds the picked window is searched; `Monitor` says
    // which one when there is none.
    std::optional<ScreenRect> pickedFrame;
    const WindowHandle picked = WindowHandle(regionState().PickedWindow);
    if (searchScope(platform::capture::captureBackend(), picked) == SearchScope::PickedWindow) {
        platform::X11Desktop desktop;
        const platform::DesktopWindowInfo info = desktop.describe(picked);
        // A gone, unmapped, hidden or empty window gives no frame, and searchMonitor then goes by
        // the Monitor setting.
        if (info.id && info.viewable && !info.hidden && !info.frame.isEmpty())
            pickedFrame = ScreenRect::fromQRect(info.frame);
    }
    const SearchMonitor target = searchMonitor(screen_, monitors_, pickedFrame, settings().Monitor);
    searchedMonitor_ = target.number;
    MotionSearchInputs in;
    in.monitorSetting = settings().Monitor;
    in.fallbackRect = FallbackRect;
    in.scalingActive = screen_.ScalingActive;
    in.widthScale = screen_.WidthScale;
    in.heightScale = screen_.HeightScale;
    const ScreenRect second = screen_.SecondMonitorWork;
    // Scales of 1 when scaling is off leave the environment's pixels unchanged.
    const float ws = in.scalingActive ? in.widthScale : 1.0f;
    const float hs = in.scalingActive ? in.heightScale : 1.0f;
    DebugTrace(QStringLiteral("MotionSearch: started on monitor %1%2")
                   .arg(target.number)
                   .arg(target.ofPicked ? QStringLiteral(" (the picked window's)") : QString()));
    const std::optional<ScreenRect> work =
        target.ofPicked ? std::optional<ScreenRect>(target.work) : std::nullopt;
    // Everything is captured by value and this is not captured. The thread talks back only through
    // the global searchShared.
    search_ = std::thread([in, second, ws, hs, work] {
        X11SearchEnvironment env(second, ws, hs);
        if (work)
            env.setSearchWork(*work);
        MotionSearch search(env, searchShared(), in);
        search.run();
    });
}

void RegionPanel::onDetectionResult(qint64 wParam, qint64 lParam) {
    // Only messages whose two parameters are equal and name one of the two results are taken.
    if (wParam != lParam || (wParam != kVideoFound && wParam != kNoVideo))
        return;
    SearchShared& shared = searchShared();
    Settings& s = settings();
    SettingsStore& store = settingsStore();
    getVideoButton(false);
    if (wParam == kNoVideo) {
        showPanel();
        // Cancel is reported before a capture error, and only then the empty monitor.
        if (shared.SearchCancel)
            status(QStringLiteral("Search canceled..."));
        else if (shared.errorBitmap != kCaptureOk)
            status(QStringLiteral("Error detecting video"));
        else
            status(QStringLiteral("No motion video detected on monitor %1. Play video and try "
                                  "again.")
                       .arg(searchedMonitor_));
        shared.SearchState = kSearchIdle;
        return;
    }

    showPanel();
    RegionState& region = regionState();
    status(cleanTitle(region.PickedWindowTitle, region.BrowserExe));
    const ScreenRect found = shared.foundRect();
    setCaptureRect(s, found);
    store.saveSettings();
    markers_->MarkRect = found;
    DebugTrace(QStringLiteral("MotionSearch: found %1,%2,%3,%4")
                   .arg(found.left)
                   .arg(found.top)
                   .arg(found.right)
                   .arg(found.bottom));
    platform::playSoundAsync(SettingsStore::programFile(QStringLiteral("sound1.wav")));
    // Closing first accepts any open marker window and leaves FrameHidden false, so the toggle
    // then hides the frame. With no marker window open and FrameHidden true, the toggle opens one
    // on the settings region written at 1183.
    markers_->closeMarkerWindowAndHideFrame();
    markers_->frameToggle();
    // A found region ends full-screen recording, and the frame rate is reset to 25.
    if (s.Fullscreen != 0) {
        s.Fullscreen = 0;
        s.FrameRate = 25.0f;
        store.saveSettings();
    }
}

void RegionPanel::startRecordedTitleCapture() {
    const Settings& s = settings();
    // The old capture is destroyed before the new one is built.
    recordedTitle_.reset();
    recordedTitle_ = std::make_unique<RecordedTitleCapture>(
        ScreenRect{s.xTop, s.yTop, s.xBottom, s.yBottom}, regionState().PickedWindowTitle,
        [this] {
            // The tracker is stopped from the user-interface thread.
            QMetaObject::invokeMethod(
                this, [this] { tracker_->stop(); }, Qt::QueuedConnection);
        },
        [this](const QString& title) {
            // Both updates run on this thread, after the capture's callback has returned.
            QMetaObject::invokeMethod(
                this,
                [this, title] {
                    regionState().RecordedWindowTitle = title;
                    status(title);
                },
                Qt::QueuedConnection);
        });
}

std::optional<qint64> RegionPanel::windowMessage(platform::MessageId message, qint64 wParam,
                                                 qint64 lParam) {
    Q_UNUSED(lParam);
    // Other messages are left unanswered. A GetVideo message returns 1 whatever wParam is: 0
    // presses GetVideo at the cursor, 1 toggles the markers, and other values do nothing.
    if (message != getVideoMessage_)
        return std::nullopt;
    // Pressed after the call returns: the press may ask questions, which must
    // not happen inside the bus call.
    if (wParam == 0)
        QMetaObject::invokeMethod(this, qOverload<>(&RegionPanel::pressGetVideo),
                                  Qt::QueuedConnection);
    else if (wParam == 1)
        QMetaObject::invokeMethod(this, &RegionPanel::showMarkers, Qt::QueuedConnection);
    return 1;
}

} // namespace recorder
