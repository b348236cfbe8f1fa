#include "recorder/panel/windows/vpdlg.h"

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
        auto gone = std::move(onGone_);
        onGone_ = nullptr;
        gone();
    }
    QDialog::closeEvent(event);
}

PreviewDialogs::PreviewDialogs(QWidget* panel, std::function<void()> onGone)
    : panel_(panel), onGone_(std::move(onGone)) {}

PreviewDialogs::~PreviewDialogs() {
    delete dialog_.data();
}

std::uintptr_t PreviewDialogs::show(QPoint topLeft, int width, int height, bool hidden) {
    auto* d = new VPDlg(panel_.data(), onGone_);
    dialog_ = d;
    d->setGeometry(topLeft.x(), topLeft.y(), width, height);
    if (!hidden)
        d->show();
    return d->windowId();
}

void PreviewDialogs::close() {
    if (VPDlg* d = dialog_.data()) {
        d->close(); // tells the engine the dialog is gone
        delete d;   // the window and the object go now
    }
}

} // namespace recorder
