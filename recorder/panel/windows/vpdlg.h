#pragma once
// The preview dialog of a running recording: a small borderless window, 107 x
// 52 pixels, that the main graph's renderer draws the recorded picture into.
// A close request (Cancel, WM_CLOSE) destroys it; the engine then forgets it
// and the next recording with preview makes a new one. `PreviewDialogs`
// makes and closes it for an engine's host. Main thread.

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>

class QWidget;

namespace recorder {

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

// The preview dialog of one engine: made at the given place (above other
// windows, hidden when asked) and closed again; `onGone` hears that the user
// closed it.
class PreviewDialogs {
public:
    PreviewDialogs(QWidget* panel, std::function<void()> onGone);
    ~PreviewDialogs();
    std::uintptr_t show(QPoint topLeft, int width, int height, bool hidden);
    void close();
    // The dialog while it is there; nullptr otherwise.
    QWidget* current() const { return dialog_.data(); }

private:
    QPointer<QWidget> panel_;
    QPointer<VPDlg> dialog_;
    std::function<void()> onGone_;
};

} // namespace recorder
