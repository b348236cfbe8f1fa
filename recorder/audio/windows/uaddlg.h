#pragma once
// "Pellora Video - Universal Audio Driver": switches the universal audio
// driver on and off and holds its delay. Modal; changes are applied and
// saved only by "Close" (OK), once the programs it starts have shown their
// windows.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace recorder::audio {

class AudioHost;

class UADDlg : public QDialog {
    Q_OBJECT
public:
    explicit UADDlg(AudioHost& host, QWidget* parent = nullptr);

    static QString hintsText();

    // The handlers, also for tests.
    void onEnableClicked();
    // "Close": the driver's window opened or the level meter started, the
    // settings applied and saved, the dialog accepted; then `then`.
    void onClose(std::function<void()> then = {});

    QCheckBox* enableBox() const { return enable_; }
    QLineEdit* delayBox() const { return delay_; }

private:
    void switchOn();
    void switchOff();
    void finishClose(const std::function<void()>& then);

    AudioHost& host_;
    QCheckBox* enable_ = nullptr; // 1146, checked only by its handler
    QLineEdit* delay_ = nullptr;  // 1109
};

} // namespace recorder::audio
