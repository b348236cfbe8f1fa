#pragma once
// The region markers of the automatic mode: the edge frame around MarkRect,
// the marker window MarkWindow1 and what its buttons do, the frame toggle.
// User-interface thread only.

#include "recorder/region/edgewindow.h"
#include "recorder/region/markwindow1.h"
#include "recorder/region/screenrect.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

namespace recorder {

class RegionMarkers : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString&)> status;         // the panel's status line
        std::function<void()> restorePanel;                 // SW_RESTORE of the main window
        std::function<void()> retrySearch;                  // the motion search again (Retry)
        std::function<void(const char*)> showMarkersButton; // picture of the panel's button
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

} // namespace recorder
