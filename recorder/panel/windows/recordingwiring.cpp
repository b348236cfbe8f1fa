/*
 * Implements PanelHost, through which the recording engine, the recording control and the audio
 * hints reach the panel and the desktop. Panel requests go straight to MainDlg, and the desktop's
 * windows and pointer go through an X11Desktop. A WindowWatch follows the picked window, and one
 * PreviewDialogs parented to the panel holds the preview. Screen facts come from the shared region
 * state, with Qt and monitor queries filling gaps. attachRecordingControl separately ties the
 * control's start and close signals to the region panel's picked-window tracker.
 */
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
#include <QWidget>

namespace recorder {

// The preview dialogs are children of the panel; the X11 desktop and the window watch are made
// once here and live as long as the host.
PanelHost::PanelHost(MainDlg& panel)
    : panel_(panel), previews_(&panel, {}), desktop_(std::make_unique<platform::X11Desktop>()),
      watch_(std::make_unique<WindowWatch>()) {}

// Defined here, where X11Desktop and WindowWatch are complete types, so the unique_ptr members can
// be destroyed.
PanelHost::~PanelHost() = default;

QPoint PanelHost::panelTopLeft() const {
    return panel_.frameGeometry().topLeft();
}

// Any hidden panel counts as hidden for recording, whatever hid it.
bool PanelHost::panelHiddenForRecording() const {
    return !panel_.isVisible();
}

// Qt's winId gives the panel a native window if it had none, so the result is a real window id.
std::uintptr_t PanelHost::panelWindow() const {
    return static_cast<std::uintptr_t>(panel_.winId());
}

std::uintptr_t PanelHost::showPreview(QPoint topLeft, int width, int height, bool hidden) {
    return previews_.show(topLeft, width, height, hidden);
}

// A zero id is never open; any other id counts as open while Qt still knows a widget with that
// native id.
bool PanelHost::previewOpen(std::uintptr_t window) const {
    return window && QWidget::find(WId(window));
}

// The id is ignored: PreviewDialogs closes its current preview, whichever window was named.
void PanelHost::closePreview(std::uintptr_t) {
    previews_.close();
}

void PanelHost::showHints(const QString& text) {
    audio::DetailsDlg::show(text);
}

void PanelHost::setStatusText(const QString& text) {
    panel_.setStatusText(text);
}

void PanelHost::setStatusWindowText(const QString& text) {
    panel_.setStatusWindowText(text);
}

// Removing the status window is done by handing the panel empty text.
void PanelHost::removeStatusWindow() {
    panel_.setStatusWindowText(QString());
}

void PanelHost::stopTimer1() {
    panel_.stopTimer1();
}

void PanelHost::restartTimer1() {
    panel_.restartTimer1();
}

// The pressed flag is ignored; the panel refreshes all its buttons itself, as setPauseButton does.
void PanelHost::setRecordButton(bool) {
    panel_.refreshButtons();
}

void PanelHost::setPauseButton(bool) {
    panel_.refreshButtons();
}

void PanelHost::setPanelTitle(const QString& title) {
    panel_.setWindowTitle(title);
}

void PanelHost::restorePanel() {
    panel_.showNormal();
}

void PanelHost::hidePanel() {
    panel_.hide();
}

void PanelHost::minimizePanel() {
    panel_.showMinimized();
}

int PanelHost::panelLeft() const {
    return panel_.frameGeometry().left();
}

void PanelHost::showMarkers(bool shown) {
    panel_.region().manual().setMarkersShown(shown);
}

// Always reports true, whatever the panel's settings dialog did.
bool PanelHost::openSettingsDialog() {
    panel_.openSettingsDialog();
    return true;
}

void PanelHost::closeProgram() {
    panel_.closePanel();
}

bool PanelHost::openRecordingsListForDvd() {
    // After a DVD recording with MakeDVD set: the list, with its automatic DVD start.
    openRecordingsList(panel_.recordingsShell(), &panel_, false);
    return true;
}

void PanelHost::showBackgroundModeHint() {
    recorder::showBackgroundModeHint(&panel_);
}

// The dialog is modeless and deletes itself when closed, so the host keeps no pointer to it.
void PanelHost::openHideModeDialog() {
    auto* dialog = new HideModeDlg(&panel_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

bool PanelHost::askContinueRecording() {
    return recorder::askContinueRecording(&panel_);
}

void PanelHost::playSound(const QString& file) {
    platform::playSoundAsync(file);
}

// Copies the region state's screen facts. Null desktop bounds fall back to the primary screen's
// virtual geometry, and an empty monitor list falls back to the platform's monitor rectangles.
// With no primary screen the bounds stay null.
ScreenFacts PanelHost::screenFacts() const {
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
}

// Returns the title of the first top-level window, in topLevelWindows order, that is viewable, not
// hidden, not a desktop-type window and whose frame contains the point; empty when none does.
QString PanelHost::windowTitleAt(QPoint at) const {
    for (const platform::DesktopWindowInfo& w : desktop_->topLevelWindows())
        if (w.viewable && !w.hidden && !w.desktopType && w.frame.contains(at))
            return w.title;
    return QString();
}

QString PanelHost::activeWindowTitle() const {
    const platform::XWindow active = desktop_->activeWindow();
    return active ? desktop_->describe(active).title : QString();
}

// Only the first window with exactly that title is tried, and its closeWindow result is returned;
// a second window with the same title stays open. Returns false when no title matches.
bool PanelHost::closeWindowTitled(const QString& title) {
    for (const platform::DesktopWindowInfo& w : desktop_->topLevelWindows())
        if (w.title == title)
            return desktop_->closeWindow(w.id);
    return false;
}

// Unlike windowTitleAt, desktop-type windows count here.
bool PanelHost::windowShown(const QString& title) const {
    for (const platform::DesktopWindowInfo& w : desktop_->topLevelWindows())
        if (w.title == title && w.viewable && !w.hidden)
            return true;
    return false;
}

void PanelHost::movePointer(QPoint to) {
    desktop_->movePointer(to);
}

// The move is relative to the current pointer: from (100, 200), nudgePointer(5, -3) goes to (105,
// 197).
void PanelHost::nudgePointer(int dx, int dy) {
    desktop_->movePointer(desktop_->pointer() + QPoint(dx, dy));
}

// The window watch follows the picked window; a title it sees changed
// becomes the picked window's title.
void PanelHost::startWindowWatch() {
    // PickedWindow is read at call time; a later pick is taken up by watchedWindow, which re-aims
    // the watch on every call.
    watch_->follow(regionState().PickedWindow);
    watch_->start();
}

// Re-aims the watch at the current pick, then takes its last report. The stored title changes only
// when the report is for that same nonzero window, the window is not gone and its title is
// non-empty; a report for an earlier pick or a vanished window leaves it as it was.
WatchedWindow PanelHost::watchedWindow() {
    RegionState& region = regionState();
    watch_->follow(region.PickedWindow);
    const WatchedWindow w = watch_->last();
    if (w.id && w.id == region.PickedWindow && !w.gone && !w.title.isEmpty())
        region.PickedWindowTitle = w.title;
    return w;
}

void PanelHost::restoreWindow(std::uintptr_t window) {
    desktop_->activate(static_cast<platform::XWindow>(window));
}

// Does nothing while no preview is current.
void PanelHost::setPreviewShown(bool shown) {
    if (QWidget* preview = previews_.current())
        preview->setVisible(shown);
}

bool PanelHost::previewShown() const {
    const QWidget* preview = previews_.current();
    return preview && preview->isVisible();
}

// `ready` is passed on unchanged; beginRecordingViewFromSettings decides when it runs.
void PanelHost::clearRecordingView(std::function<void()> ready) {
    beginRecordingViewFromSettings(std::move(ready));
}

void PanelHost::restoreRecordingView() {
    recordingView().end();
}

// Installs the media windows, then ties the control's signals to the region panel's picked-window
// tracker.
void attachRecordingControl(MainDlg& panel, RecordingControl& control) {
    platform::media::installMediaWindows();
    MainDlg* p = &panel;
    // The picked-window tracker pauses while a recording runs.
    RegionPanel* region = &p->region();
    // The region panel is the connection context, so Qt drops both connections if it is destroyed
    // and the lambdas never run with a dangling pointer.
    QObject::connect(&control, &RecordingControl::recordingStarted, region,
                     [region] { region->tracker().stop(); });
    QObject::connect(&control, &RecordingControl::recordingClosed, region,
                     [region] { region->tracker().start(); });
}

} // namespace recorder
