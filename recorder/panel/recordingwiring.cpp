/*
 * Fills the recording control's and engine's hook functions with calls on the panel, and the
 * panel's hooks with calls on the control, so neither side calls the other directly. Media windows
 * and the preview dialog are installed first. The lambdas keep raw pointers, so the panel and the
 * control must both outlive any call through these hooks.
 */
#include "recorder/panel/recordingwiring.h"

#include "platform/desktop/screens.h"
#include "platform/mediaui/mediaui.h"
#include "recorder/core/messages.h"
#include "recorder/engine/vpdlg.h"
#include "recorder/panel/maindlg.h"
#include "recorder/panel/recordingcontrol.h"
#include "recorder/region/regionstate.h"

#include <QGuiApplication>
#include <QScreen>

namespace recorder {

void attachRecordingControl(MainDlg& panel, RecordingControl& control) {
    platform::media::installMediaWindows();
    installPreviewDialog(control.engine(), &panel);
    ControlHooks& h = control.hooks;
    MainDlg* p = &panel;
    h.setStatusText = [p](const QString& text) { p->setStatusText(text); };
    h.setStatusWindowText = [p](const QString& text) { p->setStatusWindowText(text); };
    // The status window is modelled by its text: setting empty text removes it, and non-empty text
    // means it exists.
    h.removeStatusWindow = [p] { p->setStatusWindowText(QString()); };
    h.statusWindowExists = [p] { return !p->statusWindowText().isEmpty(); };
    h.stopTimer1 = [p] { p->stopTimer1(); };
    h.restartTimer1 = [p] { p->restartTimer1(); };
    h.restorePanel = [p] { p->showNormal(); };
    h.hidePanel = [p] { p->hide(); };
    h.setPanelTitle = [p](const QString& title) { p->setWindowTitle(title); };
    // The facts are built anew on each call from the region state, so later region changes are
    // seen.
    h.screenFacts = [] {
        const RegionState& region = regionState();
        ScreenFacts facts;
        facts.WidthScale = region.WidthScale;
        facts.HeightScale = region.HeightScale;
        facts.ScalingActive = region.ScalingActive;
        facts.PickedWindow = region.PickedWindow;
        facts.PickedWindowTitle = region.PickedWindowTitle;
        facts.DesktopBounds = region.DesktopBounds;
        facts.Monitors = region.Monitors;
        // With no desktop bounds recorded, the primary screen's virtual geometry (all screens
        // together) is used; with no monitors recorded, the platform's monitor list is used.
        if (facts.DesktopBounds.isNull() && QGuiApplication::primaryScreen())
            facts.DesktopBounds = QGuiApplication::primaryScreen()->virtualGeometry();
        if (facts.Monitors.isEmpty())
            facts.Monitors = platform::monitorRects();
        return facts;
    };
    RecordingEngine& engine = control.engine();
    engine.Hooks.panelTopLeft = [p] { return p->frameGeometry().topLeft(); };
    // The panel counts as hidden whenever it is not visible, whatever hid it.
    engine.Hooks.panelHiddenForRecording = [p] { return !p->isVisible(); };
    // The native window id is passed as a plain integer, so the engine needs no window type.
    engine.Hooks.panelWindow = [p] { return static_cast<std::uintptr_t>(p->winId()); };
    engine.Hooks.minimizePanel = [p] { p->showMinimized(); };
    engine.Hooks.setStatusWindowText = [p](const QString& text) { p->setStatusWindowText(text); };

    PanelHooks& panelSide = panelHooks();
    RecordingControl* c = &control;
    panelSide.recordOrStop = [c] { c->recordToggle(); };
    // Both message parameters are forwarded unchanged to the control.
    panelSide.recordStopPause = [c](qint64 wParam, qint64 lParam) {
        c->onRecordStopPause(wParam, lParam);
    };
}

} // namespace recorder
