#pragma once
// The main control panel "Tarvo": a child of the frame. Its first timer tick
// completes the start-up; closing it ends the program.

#include "platform/bus/windowbus.h"

#include <QBasicTimer>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace recorder {

class RecordingControl;
class RegionPanel;

class MainDlg : public QDialog, public platform::WindowHandler {
    Q_OBJECT
public:
    explicit MainDlg(QWidget* frame);
    ~MainDlg() override;

    // The one-line status text.
    void setStatusText(const QString& text);
    QString statusText() const;

    void setOnTop(bool onTop);
    // Ends the program.
    void closePanel();
    // Start-up steps of the first tick; false when start-up failed.
    bool panelStartup();

    // The panel's managed-audio flag (the universal audio driver or the
    // automatic audio set-up records the sound).
    bool managedAudio() const { return managedAudio_; }

    // Restarts timer 1, so a request is taken on the next tick.
    void restartTimer1();
    void stopTimer1();

    // The recording control: the life of one recording.
    RecordingControl& recordingControl() { return *control_; }
    // The status window's text while a recording runs (empty: no window).
    void setStatusWindowText(const QString& text);
    QString statusWindowText() const;

    // Registered messages to the panel are handed here first.
    using MessageRoute = std::function<std::optional<qint64>(platform::MessageId, qint64, qint64)>;
    void setMessageRoute(MessageRoute route) { route_ = std::move(route); }
    // Run once per tick of timer 1, after start-up.
    void setTickHandler(std::function<void()> handler) { tick_ = std::move(handler); }

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

    // The capture region: GetVideo, the detection result, the markers.
    RegionPanel& region() { return *region_; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<platform::OwnedTitle> title_;
    QBasicTimer timer1_;
    QLabel* status_ = nullptr;
    QLabel* statusWindow_ = nullptr;
    std::unique_ptr<RecordingControl> control_;
    bool started_ = false;
    bool managedAudio_ = false;
    bool closing_ = false;
    MessageRoute route_;
    std::function<void()> tick_;
    std::unique_ptr<RegionPanel> region_;
};

} // namespace recorder
