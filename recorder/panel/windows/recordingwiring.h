#pragma once
// Connects the recording control to the panel: its status line and status
// window, timer 1, the screen facts, the desktop and the recording engine's
// view of the panel. UI thread only.

#include "recorder/audio/audiohost.h"
#include "recorder/engine/enginehost.h"
#include "recorder/panel/windows/vpdlg.h"

namespace recorder {

class MainDlg;
class RecordingControl;

// What the recording engine asks of the panel: its place and window, the
// preview dialog, the focus of the picked window.
class PanelEngineHost : public EngineHost, public audio::HintsWindow {
public:
    explicit PanelEngineHost(MainDlg& panel);
    QPoint panelTopLeft() const override;
    bool panelHiddenForRecording() const override;
    std::uintptr_t panelWindow() const override;
    std::uintptr_t showPreview(QPoint topLeft, int width, int height, bool hidden) override;
    bool previewOpen(std::uintptr_t window) const override;
    void closePreview(std::uintptr_t window) override;
    // The sound set-up hints, in the hints window.
    void showHints(const QString& text) override;

private:
    MainDlg& panel_;
    PreviewDialogs previews_;
};

void attachRecordingControl(MainDlg& panel, RecordingControl& control);

} // namespace recorder
