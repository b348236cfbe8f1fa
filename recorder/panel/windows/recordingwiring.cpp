#include "recorder/panel/windows/recordingwiring.h"

#include "platform/desktop/playsound.h"
#include "platform/desktop/screens.h"
#include "platform/desktop/x11desktop.h"
#include "platform/mediaui/mediaui.h"
#include "recorder/audio/windows/detailsdlg.h"
#include "recorder/control/recordingcontrol.h"
#include "recorder/panel/windows/hidemodedlg.h"
#include "recorder/panel/windows/maindlg.h"
#include "recorder/panel/windows/startquestions.h"
#include "recorder/recordings/recordingsshell.h"
#include "recorder/recordings/windows/recordingslist.h"
#include "recorder/region/regionstate.h"
#include "recorder/region/windows/regionmarkers.h"
#include "recorder/region/windows/regionpanel.h"
#include "recorder/region/windows/windowfinder.h"
#include "recorder/region/windows/windowwatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace recorder {

PanelEngineHost::PanelEngineHost(MainDlg& panel) : panel_(panel), previews_(&panel, {}) {}

QPoint PanelEngineHost::panelTopLeft() const {
    return panel_.frameGeometry().topLeft();
}

bool PanelEngineHost::panelHiddenForRecording() const {
    return !panel_.isVisible();
}

std::uintptr_t PanelEngineHost::panelWindow() const {
    return static_cast<std::uintptr_t>(panel_.winId());
}

std::uintptr_t PanelEngineHost::showPreview(QPoint topLeft, int width, int height, bool hidden) {
    return previews_.show(topLeft, width, height, hidden);
}

bool PanelEngineHost::previewOpen(std::uintptr_t window) const {
    return window && QWidget::find(WId(window));
}

void PanelEngineHost::closePreview(std::uintptr_t) {
    previews_.close();
}

void PanelEngineHost::showHints(const QString& text) {
    audio::DetailsDlg::show(text);
}

void attachRecordingControl(MainDlg& panel, RecordingControl& control) {
    platform::media::installMediaWindows();
    ControlHooks& h = control.hooks;
    MainDlg* p = &panel;
    h.setStatusText = [p](const QString& text) { p->setStatusText(text); };
    h.setStatusWindowText = [p](const QString& text) { p->setStatusWindowText(text); };
    h.removeStatusWindow = [p] { p->setStatusWindowText(QString()); };
    h.statusWindowExists = [p] { return !p->statusWindowText().isEmpty(); };
    h.stopTimer1 = [p] { p->stopTimer1(); };
    h.restartTimer1 = [p] { p->restartTimer1(); };
    h.restorePanel = [p] { p->showNormal(); };
    h.hidePanel = [p] { p->hide(); };
    h.minimizePanel = [p] { p->showMinimized(); };
    h.setPanelTitle = [p](const QString& title) { p->setWindowTitle(title); };
    h.showMarkers = [p](bool shown) { p->region().manual().setMarkersShown(shown); };
    // After a DVD recording with MakeDVD set: the list, with its automatic DVD start.
    h.openRecordingsListForDvd = [p] { openRecordingsList(p, false); };
    recordingsShell().setPanelStatus = [p](const QString& text) { p->setStatusText(text); };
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
        if (facts.DesktopBounds.isNull() && QGuiApplication::primaryScreen())
            facts.DesktopBounds = QGuiApplication::primaryScreen()->virtualGeometry();
        if (facts.Monitors.isEmpty())
            facts.Monitors = platform::monitorRects();
        return facts;
    };
    // The desktop itself: windows by point and title, the pointer, sounds.
    auto desktop = std::make_shared<platform::X11Desktop>();
    h.windowTitleAt = [desktop](QPoint at) {
        for (const platform::DesktopWindowInfo& w : desktop->topLevelWindows())
            if (w.viewable && !w.hidden && !w.desktopType && w.frame.contains(at))
                return w.title;
        return QString();
    };
    h.activeWindowTitle = [desktop] {
        const platform::XWindow active = desktop->activeWindow();
        return active ? desktop->describe(active).title : QString();
    };
    h.closeWindowTitled = [desktop](const QString& title) {
        for (const platform::DesktopWindowInfo& w : desktop->topLevelWindows())
            if (w.title == title)
                return desktop->closeWindow(w.id);
        return false;
    };
    h.movePointer = [desktop](QPoint to) { desktop->movePointer(to); };
    h.nudgePointer = [desktop](int dx, int dy) {
        desktop->movePointer(desktop->pointer() + QPoint(dx, dy));
    };
    h.playSound = [](const QString& file) { platform::playSoundAsync(file); };
    // The window watch follows the picked window; a title it sees changed
    // becomes the picked window's title.
    auto watch = std::make_shared<WindowWatch>();
    h.startWindowWatch = [watch] {
        watch->follow(regionState().PickedWindow);
        watch->start();
    };
    h.watchedWindow = [watch] {
        RegionState& region = regionState();
        watch->follow(region.PickedWindow);
        const WatchedWindow w = watch->last();
        if (w.id && w.id == region.PickedWindow && !w.gone && !w.title.isEmpty())
            region.PickedWindowTitle = w.title;
        return w;
    };
    h.restoreWindow = [desktop](std::uintptr_t window) {
        desktop->activate(static_cast<platform::XWindow>(window));
    };
    h.windowShown = [desktop](const QString& title) {
        for (const platform::DesktopWindowInfo& w : desktop->topLevelWindows())
            if (w.title == title && w.viewable && !w.hidden)
                return true;
        return false;
    };
    h.panelLeft = [p] { return p->frameGeometry().left(); };
    RecordingEngine* recordingEngine = &control.engine();
    const auto previewWindow = [recordingEngine]() -> QWidget* {
        const std::uintptr_t preview = recordingEngine->previewDialog();
        return preview ? QWidget::find(WId(preview)) : nullptr;
    };
    h.setPreviewShown = [previewWindow](bool shown) {
        if (QWidget* preview = previewWindow())
            preview->setVisible(shown);
    };
    h.previewShown = [previewWindow] {
        QWidget* preview = previewWindow();
        return preview && preview->isVisible();
    };
    h.showBackgroundModeHint = [p] { showBackgroundModeHint(p); };
    h.clearRecordingView = [] { beginRecordingViewFromSettings(); };
    h.restoreRecordingView = [] { recordingView().end(); };
    h.askContinueRecording = [p] { return askContinueRecording(p); };
    h.openHideModeDialog = [p] {
        auto* dialog = new HideModeDlg(p);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    };
    // The picked-window tracker pauses while a recording runs.
    RegionPanel* region = &p->region();
    QObject::connect(&control, &RecordingControl::recordingStarted, region,
                     [region] { region->tracker().stop(); });
    QObject::connect(&control, &RecordingControl::recordingClosed, region,
                     [region] { region->tracker().start(); });
}

} // namespace recorder
