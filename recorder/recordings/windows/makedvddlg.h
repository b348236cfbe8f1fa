#pragma once
// "Pellora Video - Make DVD files": the progress of the authoring tool, with
// cancel and the "File" menu (play the first VOB file, open the DVD folder).
// Modeless, one at a time; its first timer tick starts the monitor thread.
// UI thread.

#include <QBasicTimer>
#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace recorder {

class DvdMonitor;
class RecordingsShell;

class MakeDvdDlg : public QDialog {
    Q_OBJECT
public:
    enum Command { PlayVobFile = 32854, OpenDvdFolder = 32857 };
    static constexpr int kTextId = 1038;
    static constexpr int kProgressId = 1179;

    // `shell` serves the menu's commands and outlives the dialog.
    explicit MakeDvdDlg(RecordingsShell& shell, QWidget* parent = nullptr);
    ~MakeDvdDlg() override;

    // Creates and shows the dialog for the authoring just started.
    static MakeDvdDlg* showProgress(RecordingsShell& shell, QWidget* parent);
    // The dialog, or nullptr.
    static MakeDvdDlg* instance();

    // Cancel, Enter and the close box: stops an authoring after asking, then
    // (once the monitor has stopped) closes and destroys the dialog.
    void cancel();
    void runCommand(int command);

    QString progressText() const;
    int progressValue() const;
    bool monitorRunning() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void startMonitor();
    void setText(const QString& text);
    void monitorEnded();
    void stopAuthoring();
    void closeNow();

    RecordingsShell& shell_;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QBasicTimer timer1_;
    std::unique_ptr<DvdMonitor> monitor_;
    bool closing_ = false;
    bool cancelWaiting_ = false; // a cancel waits for the monitor to stop
};

} // namespace recorder
