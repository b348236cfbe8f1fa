#pragma once
// The panel's side of the recording: what the recording control and its
// engine ask of the panel and the desktop (status line and window, buttons,
// timer 1, the markers, the screen facts, the desktop's windows and pointer,
// the preview dialog, the hints window), and the messages that reach the
// panel. The panel owns one `PanelHost` and hands it to its control. UI
// thread only.

#include "recorder/audio/audiohost.h"
#include "recorder/control/recordinghost.h"
#include "recorder/engine/enginehost.h"
#include "recorder/panel/windows/vpdlg.h"

#include <memory>

namespace platform {
class X11Desktop;
}

namespace recorder {

class MainDlg;
class RecordingControl;
class WindowWatch;

class PanelHost : public EngineHost, public RecordingHost, public audio::HintsWindow {
public:
    explicit PanelHost(MainDlg& panel);
    ~PanelHost() override;

    // The engine's questions.
    QPoint panelTopLeft() const override;
    bool panelHiddenForRecording() const override;
    std::uintptr_t panelWindow() const override;
    std::uintptr_t showPreview(QPoint topLeft, int width, int height, bool hidden) override;
    bool previewOpen(std::uintptr_t window) const override;
    void closePreview(std::uintptr_t window) override;

    // The sound set-up hints, in the hints window.
    void showHints(const QString& text) override;

    // The recording control's.
    void setStatusText(const QString& text) override;
    void setStatusWindowText(const QString& text) override;
    void removeStatusWindow() override;
    void stopTimer1() override;
    void restartTimer1() override;
    void setRecordButton(bool pressed) override;
    void setPauseButton(bool paused) override;
    void setPanelTitle(const QString& title) override;
    void restorePanel() override;
    void hidePanel() override;
    void minimizePanel() override;
    int panelLeft() const override;
    void showMarkers(bool shown) override;
    bool openSettingsDialog() override;
    bool openRecordingsListForDvd() override;
    void closeProgram() override;
    void showBackgroundModeHint() override;
    void openHideModeDialog() override;
    bool askContinueRecording() override;
    void playSound(const QString& file) override;
    ScreenFacts screenFacts() const override;
    QString windowTitleAt(QPoint at) const override;
    QString activeWindowTitle() const override;
    bool closeWindowTitled(const QString& title) override;
    bool windowShown(const QString& title) const override;
    void movePointer(QPoint to) override;
    void nudgePointer(int dx, int dy) override;
    void startWindowWatch() override;
    WatchedWindow watchedWindow() override;
    void restoreWindow(std::uintptr_t window) override;
    void setPreviewShown(bool shown) override;
    bool previewShown() const override;
    void clearRecordingView(std::function<void()> ready) override;
    void restoreRecordingView() override;

private:
    MainDlg& panel_;
    PreviewDialogs previews_;
    std::unique_ptr<platform::X11Desktop> desktop_;
    std::unique_ptr<WindowWatch> watch_;
};

// Connects what the control tells by signal to the panel's other parts.
void attachRecordingControl(MainDlg& panel, RecordingControl& control);

} // namespace recorder
