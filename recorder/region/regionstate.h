#pragma once
// What the capture-region parts know about the screen and the picked window,
// read by the recording graphs. Written on the user-interface thread (screen
// metrics at start-up, the picked window by the window finder).

#include <QRect>
#include <QString>
#include <QVector>

#include <cstdint>

namespace recorder {

struct RegionState {
    double WidthScale = 1.0; // display scale factors, device / logical pixels
    double HeightScale = 1.0;
    bool ScalingActive = false;      // the factors differ from 1
    std::uintptr_t PickedWindow = 0; // X11 window id of the picked window; 0 none
    QString PickedWindowTitle;
    // The window to be recorded: set by the tracker (while no recording runs)
    // and by the region-window search; read by the recording control.
    QString RecordWindowTitle;
    // The title taken 15 seconds into a recording asked for with an address;
    // the recording control closes that browser window afterwards.
    QString RecordedWindowTitle;
    // The browser whose title was cleaned last ("chrome.exe" ...); empty when unknown.
    QString BrowserExe;
    QRect DesktopBounds;     // the whole desktop, device pixels
    QVector<QRect> Monitors; // monitor 1 first
};

inline RegionState& regionState() {
    static RegionState state;
    return state;
}

} // namespace recorder
