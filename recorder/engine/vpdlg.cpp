/*
 * The small frameless, always-on-top preview dialog the main renderer draws into, and the hooks
 * that make and close it. The dialog has a native window whose id is handed to the renderer,
 * deletes itself when closed, and calls its `onGone` callback once on close.
 * `installPreviewDialog` keeps the latest dialog in a shared guarded pointer for both hooks.
 */
#include "recorder/engine/vpdlg.h"

#include "recorder/engine/recordingengine.h"

#include <QCloseEvent>
#include <QPointer>

namespace recorder {

VPDlg::VPDlg(QWidget* panel, std::function<void()> onGone)
    : QDialog(panel, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      onGone_(std::move(onGone)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NativeWindow);
    // The renderer paints the picture; Qt only keeps the window black around it.
    setStyleSheet(QStringLiteral("background: black;"));
    setFixedSize(107, 52);
}

std::uintptr_t VPDlg::windowId() {
    return static_cast<std::uintptr_t>(winId());
}

void VPDlg::reject() {
    close();
}

void VPDlg::closeEvent(QCloseEvent* event) {
    if (onGone_) {
        // Moved out and cleared before the call, so a second close event does not run it again.
        auto gone = std::move(onGone_);
        onGone_ = nullptr;
        gone();
    }
    QDialog::closeEvent(event);
}

void installPreviewDialog(RecordingEngine& engine, QWidget* panel) {
    QPointer<QWidget> owner(panel);
    // Shared by both hooks; the guarded pointer turns null once the dialog is deleted, so closing
    // a gone dialog does nothing.
    auto dialog = std::make_shared<QPointer<VPDlg>>();
    engine.Hooks.showPreview = [&engine, owner, dialog](QPoint topLeft, int width, int height,
                                                        bool hidden) -> std::uintptr_t {
        // If the panel is gone the guarded pointer gives null and the dialog has no parent.
        auto* d = new VPDlg(owner.data(), [&engine] { engine.PreviewDialog = 0; });
        *dialog = d;
        d->setGeometry(topLeft.x(), topLeft.y(), width, height);
        if (!hidden)
            d->show();
        return d->windowId();
    };
    engine.Hooks.closePreview = [dialog](std::uintptr_t) {
        if (VPDlg* d = dialog->data()) {
            d->close(); // tells the engine the dialog is gone
            delete d;   // the window and the object go now
        }
    };
}

} // namespace recorder
