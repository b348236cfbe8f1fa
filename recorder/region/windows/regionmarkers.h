#pragma once
// The region markers of the automatic mode: the edge frame around MarkRect,
// the marker window MarkWindow1 and what its buttons do, the frame toggle.
// User-interface thread only.

#include "platform/capture/capturebackend.h"
#include "recorder/core/screenrect.h"
#include "recorder/region/windows/edgewindow.h"
#include "recorder/region/windows/markwindow1.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace recorder {

class RegionMarkers : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString&)> status;         // the panel's status line
        std::function<void()> restorePanel;                 // SW_RESTORE of the main window
        std::function<void()> retrySearch;                  // the motion search again (Retry)
        std::function<void(const char*)> showMarkersButton; // picture of the panel's button
        std::function<void()> takeRequests; // the recording requests are taken at once
    };

    explicit RegionMarkers(Hooks hooks);
    ~RegionMarkers() override;

    ScreenRect MarkRect;           // the marked rectangle, screen pixels
    bool FrameHidden = true;       // no marker display shows the region
    ScreenRect DesktopRect;        // from the screen set-up
    ScreenRect PrimaryMonitorRect; // from the screen set-up too
    ScreenRect SecondMonitorRect;

    // The edge frame: closes any open edge windows and makes four new ones
    // around MarkRect; hiding closes them.
    void showFrame();
    void hideFrame();
    // Side1, Side2, Top1, Top2 while the frame shows; empty otherwise.
    QVector<EdgeWindow*> edgeWindows() const;

    void openMarkerWindow();
    MarkWindow1* markerWindow() const { return markWindow1_; }
    // Accept, Record and Retry of the marker window.
    void accept();
    void record();
    void retry();

    // Shows or hides the region (FrameHidden decides).
    void frameToggle();
    // After a found video: an open marker window is accepted, the frame hidden.
    void closeMarkerWindowAndHideFrame();

private:
    void markerMovedOrSized(const ScreenRect& window, bool sized, int count);
    void showRectStatus();
    void saveRegion(const ScreenRect& r, bool writeFile);

    Hooks hooks_;
    std::array<QPointer<EdgeWindow>, 4> edges_;
    QPointer<MarkWindow1> markWindow1_;
    bool redrawOnMouseMove_ = false;
    ScreenRect drawnFrame_;
};

// Around a recording: every window of this program (the panel, the markers,
// the status window, a dialog) steps out of the recorded rectangle, to the
// nearest place beside it on a monitor, or is minimised (a frameless one
// hidden) when no monitor has room; windows that show or move while the
// recording runs are kept out the same way, and everything goes back where it
// was when the recording ends. A window minimised for lack of room that is
// brought back during the recording (to press Stop) is left where it is.
// With `SetTopWindow` the picked window is kept above the others (the window
// manager's "above" state) while it is recorded, and set back afterwards.
// User-interface thread only.
class RecordingView : public QObject {
    Q_OBJECT
public:
    // Gap kept between a window and the recorded rectangle (pixels).
    static constexpr int kGap = 8;

    // `recorded`: the rectangle to be recorded (screen pixels); `monitors`:
    // the monitors' rectangles; `picked`: the picked window (0 for none).
    // `ready` runs once the windows are out of the rectangle and the windows
    // beneath have drawn what they uncovered (at most a second for each),
    // from the event loop; at once when none of ours was in the way. An
    // end() before then drops it.
    void begin(const QRect& recorded, const QVector<QRect>& monitors, std::uintptr_t picked,
               bool keepPickedAbove, std::function<void()> ready);
    void end();
    bool active() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Aside { Moved, Minimised, Hidden };
    struct Kept {
        QPointer<QWidget> window;
        QPoint from; // the frame's top-left before it moved
        Aside how;
    };
    void keepOut(QWidget* window);
    // Hides or minimises `window`, noted in `kept` or a new entry.
    void putAway(QWidget* window, Kept* kept, const QPoint& from);
    // The windows the desktop did not move, put away instead.
    void putAwayUnmoved();
    Kept* keptFor(QWidget* window);
    bool ownWindowsClear();
    void nowReady();

    // The part of the screen a window of ours covered inside the recorded
    // rectangle, as it looked before the window moved away.
    struct Uncovered {
        QRect area;
        std::vector<std::uint32_t> pixels;
    };
    bool redrawn() const;

    bool active_ = false;
    QRect recorded_;
    QVector<QRect> monitors_;
    std::vector<Kept> kept_;
    std::uintptr_t raised_ = 0; // the picked window this recording keeps above

    // The wait of begin(): first for our windows to leave, then for the
    // windows beneath to draw, looked at on a 20 ms timer.
    enum class Wait { None, Moves, Redraw };
    Wait wait_ = Wait::None;
    QBasicTimer look_;
    QElapsedTimer waited_;
    std::unique_ptr<platform::capture::ScreenCopier> copier_;
    std::vector<Uncovered> uncovered_;
    std::function<void()> ready_;
};

RecordingView& recordingView();

// begin() for the recording about to start: the saved region, the monitors
// of the screen set-up, the picked window and `SetTopWindow`.
void beginRecordingViewFromSettings(std::function<void()> ready);

} // namespace recorder
