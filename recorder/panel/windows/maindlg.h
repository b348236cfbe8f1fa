#pragma once
// The main control panel "Tarvo": a borderless skinned window of 333 x 198
// client pixels, drawn from the skin's pictures, that does its own
// hit-testing on press and release. It starts and stops recordings, pauses,
// plays the last recording, opens the recordings list, the settings and
// help, finds the video on screen, shows the markers, takes still pictures
// and sets the playback volume. Its timer 1 drives the recording control and
// the first-tick start-up; closing it ends the program. UI thread only.

#include "platform/bus/windowbus.h"
#include "recorder/core/windows/framepanel.h"
#include "recorder/panel/panelactions.h"
#include "recorder/panel/panelhittest.h"
#include "recorder/panel/panelskin.h"

#include <QBasicTimer>
#include <QDialog>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QTextEdit;

namespace recorder {

class MessageDispatcher;
class PanelDialogs;
class RecordingControl;
class PanelHost;
class PanelShell;
class RecordingsShell;
class RegionPanel;

class MainDlg : public QDialog, public platform::WindowHandler, public FramePanel {
    Q_OBJECT
public:
    // `messages` handles the panel's registered messages from its first tick on.
    MainDlg(QWidget* frame, MessageDispatcher& messages);
    ~MainDlg() override;

    // The one-line status text.
    void setStatusText(const QString& text);
    QString statusText() const;

    void setOnTop(bool onTop) override;
    QWidget* panelWidget() override { return this; }
    // The record and play buttons show the pictures of the recording's state.
    void refreshButtons() { restingPictures(); }
    // The settings dialog (or the status line's word that it is not there).
    void openSettingsDialog();
    // The close operation for a close the caller has already confirmed (the
    // frame's close request, restoring the initial settings): no question,
    // the program ends.
    void closePanel() override;
    // The close operation of the exit button and of WM_CLOSE to the panel:
    // during a recording the first request is refused with a message.
    void requestClose();
    // Start-up steps of the first tick; false when start-up failed.
    bool panelStartup();
    // The audio settings made consistent with the system (start-up, and
    // before the settings dialog opens); false when they could not be saved.
    bool audioFixUps();

    // The panel's managed-audio flag (the universal audio driver or the
    // automatic audio set-up records the sound).
    bool managedAudio() const { return managedAudio_; }

    // Restarts timer 1, so a request is taken on the next tick.
    void restartTimer1();
    // A request left in the recording state is taken at once.
    void takeRequestsSoon() override;
    void stopTimer1();

    // The recording control: the life of one recording.
    RecordingControl& recordingControl() { return *control_; }
    // What the recordings list and the DVD progress window the panel opens
    // are handed.
    RecordingsShell& recordingsShell();
    // The status window's text while a recording runs (empty: no window).
    void setStatusWindowText(const QString& text);
    QString statusWindowText() const;

    // Run once per tick of timer 1, after start-up.
    void setTickHandler(std::function<void()> handler) { tick_ = std::move(handler); }

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

    // The capture region: GetVideo, the detection result, the markers.
    RegionPanel& region() { return *region_; }

    // The picture a control shows now ("RECORD", "STOP_ON" ...), by its place.
    QString pictureAt(QPoint clientPoint) const;
    int volumePosition() const { return volumePosition_; }
    // Plays the last recording (the play button, the capture process's notice).
    void playLast();
    // Background mode: hides the captured window from view while recording,
    // or shows it again.
    void toggleCapturedWindow();

protected:
    void timerEvent(QTimerEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Picture {
        int id;
        QRect rect;
        QString name;
        bool shown = true;
    };

    void createPictures();
    Picture* pictureFor(PanelTarget target);
    void setPicture(PanelTarget target, const QString& name);
    void setPictureById(int id, const QString& name);
    void showBrowserPicture(bool shown);
    void restingPictures();
    QString recordPicture() const;
    QString playPicture() const;
    void pressPicture(PanelTarget target);
    void release(PanelTarget target, QPoint at);
    void setVolumePosition(int position, bool apply);
    void placePanel();
    QRect desktopRect() const;
    void firstTickStartup();
    void firstTickDone();
    void secondTickStartup();
    void tickSteps();
    void onStillTimer();
    void takeStillPicture(bool wasRecording);
    // Says in the status line that `what` is not part of this program when
    // its opener did not open it.
    void opened(bool shown, const QString& what);
    void showHelpMenu(QPoint at);
    void helpCommand(int command);
    void testRecording();
    void clickSound() const;
    QString programFile(const QString& name) const;
    bool recording() const;
    bool backgroundMode() const;
    void runClose(bool confirmed);
    CloseSteps closeSteps();

    std::unique_ptr<platform::OwnedTitle> title_;
    QBasicTimer timer1_;
    QBasicTimer timer2_; // the still picture, a second after the click
    PanelSkin skin_;
    std::vector<Picture> pictures_;
    QLineEdit* status_ = nullptr;
    QTextEdit* statusWindow_ = nullptr;
    std::unique_ptr<PanelShell> shell_;
    std::unique_ptr<PanelHost> host_; // outlives the control and its engine
    std::unique_ptr<RecordingControl> control_;
    int ticks_ = 0;
    int recordingTicks_ = 0; // supervised ticks of the running recording
    bool managedAudio_ = false;
    MessageDispatcher& messages_;
    bool routed_ = false; // the first tick has come: messages go to messages_
    struct EarlyMessage {
        platform::MessageId message;
        qint64 wParam;
        qint64 lParam;
    };
    std::vector<EarlyMessage> earlyMessages_; // came before the first tick
    std::unique_ptr<PanelDialogs> dialogs_;

    std::function<void()> tick_;
    std::unique_ptr<RegionPanel> region_;

    bool PanelReady = false;     // mouse input is accepted
    bool DraggingPanel = false;  // the panel follows the pointer
    QPoint dragPressGlobal_;     // where the panel drag began (screen pixels)
    QPoint dragPanelStart_;      // the panel's place then
    bool DraggingVolume = false; // the knob follows the pointer
    int volumePosition_ = kVolumeStart;
    PanelTarget pressed_ = PanelTarget::None;
    CloseState close_;
    bool welcomeShown_ = false;
    bool browserShown_ = false;
    bool testRecording_ = false;
    std::uintptr_t hiddenWindow_ = 0; // background mode: the captured window kept out of view
};

} // namespace recorder
