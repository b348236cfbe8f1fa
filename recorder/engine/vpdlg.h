#pragma once
// The preview dialog of a running recording: a small borderless window, 107 x
// 52 pixels, that the main graph's renderer draws the recorded picture into.
// A close request (Cancel, WM_CLOSE) destroys it; the engine then forgets it
// and the next recording with preview makes a new one. Main thread.

#include <QDialog>

#include <cstdint>
#include <functional>

class QWidget;

namespace recorder {

struct RecordingEngine;

class VPDlg : public QDialog {
    Q_OBJECT
public:
    explicit VPDlg(QWidget* panel, std::function<void()> onGone);
    std::uintptr_t windowId();

protected:
    void reject() override; // Cancel and WM_CLOSE end the dialog
    void closeEvent(class QCloseEvent* event) override;

private:
    std::function<void()> onGone_;
};

// Installs the engine's preview hooks: the dialog is made at the given place
// (above other windows, hidden when asked) and closed by its window id.
void installPreviewDialog(RecordingEngine& engine, QWidget* panel);

} // namespace recorder
