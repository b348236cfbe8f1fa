#pragma once
// RegionPanel: what the main panel calls for the capture region. The GetVideo
// button (start or cancel a search), the detection result that the search
// posts to the panel ("Clonvy message"), the picked-window tracker, the
// screen set-up and the markers. Owned by the panel; user-interface thread
// only.
//
// Until the panel has its GetVideo button, the registered message "GetVideo
// button" sent to the panel presses it (wParam 0) or runs the show-markers
// action (wParam 1).

#include "platform/bus/windowmessages.h"
#include "recorder/region/screensetup.h"
#include "recorder/region/windows/manualmarking.h"
#include "recorder/region/windows/regionmarkers.h"
#include "recorder/region/windows/windowfinder.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QWidget;

namespace recorder {

class RegionPanel : public QObject {
    Q_OBJECT
public:
    // How long after the status text a search starts.
    static constexpr int kSearchStartDelayMs = 1000;

    struct PanelAccess {
        QWidget* window = nullptr;                          // the main panel
        std::function<void(const QString&)> status;         // its status line
        std::function<void(bool pressed)> getVideoButton;   // GetVideo's picture
        std::function<void(const char*)> showMarkersButton; // the show-markers picture
        std::function<void()> takeRequests; // the recording requests are taken at once
    };

    explicit RegionPanel(PanelAccess access);
    ~RegionPanel() override;

    // The GetVideo button, pressed at `pressPoint` (screen pixels).
    void pressGetVideo(const QPoint& pressPoint);
    void pressGetVideo();
    // The panel's show-markers action: the frame toggle, or in manual mode
    // the corner toggle.
    void showMarkers();
    // "Clonvy message": 777 a video was found, 1111 none; others are ignored.
    void onDetectionResult(qint64 wParam, qint64 lParam);
    // Once per tick of the panel's timer 1: the screen set-up on the first,
    // the tracker from the third.
    void panelTick();
    // Fills the screen values (monitors, work areas, scale) from the desktop.
    void runScreenSetup();
    // Says, once, what GetVideo does differently on this desktop (no window
    // list: the whole screen is searched), so that it is said when the panel
    // starts rather than in the middle of a search.
    void sayWhatTheDesktopLacks();
    const ScreenSetup& screen() const { return screen_; }

    RegionMarkers& markers() { return *markers_; }
    ManualMarking& manual() { return *manual_; }
    PickedWindowTracker& tracker() { return *tracker_; }

    // A recording started by a copy-data request with an address (and
    // `CloseBr`): the recorded window's title is taken 15 seconds in, the
    // tracker stopped, and the title shown. Called by the recording control.
    void startRecordedTitleCapture();

    // The "GetVideo button" message; nullopt for other messages.
    std::optional<qint64> windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam);
    static QString getVideoMessageName() { return QStringLiteral("GetVideo button"); }

private:
    // The search starts a second after `statusText` shows; `pressed`: the
    // GetVideo press that asked for it is handled once it has started.
    void startSearch(const QString& statusText, bool pressed);
    void runSearch();
    void picked(WindowHandle window, const QString& title);
    void status(const QString& text);
    void getVideoButton(bool pressed);
    void showPanel();

    PanelAccess access_;
    std::unique_ptr<RegionMarkers> markers_;
    std::unique_ptr<ManualMarking> manual_;
    std::unique_ptr<PickedWindowTracker> tracker_;
    std::thread search_;
    std::unique_ptr<RecordedTitleCapture> recordedTitle_;
    ScreenSetup screen_;
    QVector<MonitorArea> monitors_; // as the last screen set-up read them
    int searchedMonitor_ = 1;       // the monitor the last search looked at
    ScreenRect FallbackRect;
    bool pressHandling_ =
        false; // a GetVideo press is being handled (its search starts a second later)
    int ticks_ = 0;
    platform::MessageId getVideoMessage_ = 0;
};

} // namespace recorder
