#pragma once
// Marking the video by hand (`AutoMark` 0): the drag target MarkWindow2 with
// its hint MarkInfoDlg, the point searches behind it, and the corner markers
// LeftDlg and RightDlg with their park, place, toggle and keep-on-top
// operations. User-interface thread only.

#include "recorder/region/pointsearch.h"
#include "recorder/region/windows/leftdlg.h"
#include "recorder/region/windows/markinfodlg.h"
#include "recorder/region/windows/markwindow2.h"
#include "recorder/region/windows/regionmarkers.h"
#include "recorder/region/windows/rightdlg.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace recorder {

class ManualMarking : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        QWidget* panel = nullptr;                         // the main panel
        std::function<void(const QString&)> status;       // its status line
        std::function<void(bool pressed)> getVideoButton; // GetVideo's picture
        std::function<void(const char*)> showMarkersButton;
    };

    ManualMarking(RegionMarkers& markers, Hooks hooks);
    ~ManualMarking() override;

    // GetVideo in manual mode: the drag target appears at `pressPoint` (and
    // starts its drag), or goes away when it is there.
    void toggleDragTarget(const QPoint& pressPoint);
    MarkWindow2* dragTarget() const { return target_; }
    MarkInfoDlg* hint() const { return info_; }

    // The point searches of the drag target, on the running desktop.
    void hoverAt(const QPoint& p);
    void dropAt(const QPoint& p);

    // Corner markers.
    void createMarkers(); // parked on the panel
    void parkMarkers();
    void placeMarkers();
    void cornerToggle();
    void keepOnTop();
    // The corner markers out of view (while recording, for a still picture)
    // or back; nothing when there are none.
    void setMarkersShown(bool shown);
    LeftDlg* leftMarker() const { return left_.get(); }
    RightDlg* rightMarker() const { return right_.get(); }

    bool manualMode() const { return manualMode_; }
    bool pickedWindowDone() const { return pickedWindowDone_; }

private:
    std::optional<PointPick> windowAtPoint(const QPoint& p, PointSearch search) const;
    void endDragMode();
    bool leftDragTo(const QPoint& topLeft, bool firstOfDrag);
    bool rightDragTo(const QPoint& topLeft, bool firstOfDrag);
    void dragMoved(bool firstOfDrag);
    void leftReleased();
    void rightReleased();
    void restorePanelLater();
    void status(const QString& text);
    void showRegion();
    bool saveMarkRect();
    QString markRectText() const;

    RegionMarkers& markers_;
    Hooks hooks_;
    QPointer<MarkWindow2> target_;
    QPointer<MarkInfoDlg> info_;
    std::unique_ptr<LeftDlg> left_;
    std::unique_ptr<RightDlg> right_;
    bool manualMode_ = false;
    bool pickedWindowDone_ = false;
    bool cornerHintShown_ = false; // once per run of the program
    ScreenRect hoverDrawn_;
};

} // namespace recorder
