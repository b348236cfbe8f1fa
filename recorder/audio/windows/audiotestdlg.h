#pragma once
// "Pellora Video - Audio Test": the audio set-up dialog. Chooses between the
// automatic set-up (" Auto Detect", the output's monitor) and a source with
// one of its input lines, runs the level test (records the chosen source
// while a sound plays and watches the level program's readings of that
// source), and on OK stores the choice. Found by its title
// for the level test's verdicts 0x401 (sound) and 0x402 (no sound).
// Modal; user-interface thread.

#include "platform/bus/windowbus.h"
#include "recorder/audio/sourcediscovery.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace recorder {
class RecordingEngine;
}

namespace recorder::audio {

class AudioHost;

class AudioTestDlg : public QDialog, public platform::WindowHandler, public AudioLists {
    Q_OBJECT
public:
    explicit AudioTestDlg(AudioHost& host, QWidget* parent = nullptr);
    ~AudioTestDlg() override;

    static QString hintText(bool fromAudioSourcesList);

    // The handlers, also for tests.
    void onAutoDetect();
    void onDualAudio();
    void onTest();
    void onSoundRecorded();
    void onNoSound();
    // OK: with a source chosen by hand, the choice is stored and the dialog
    // closed once the level program runs.
    void onOk();
    void onCancel();
    void onDriverCommand();

    QString report() const;
    bool testFailed() const { return testFailed_; }
    // The driver dialog is to open once this one has closed.
    bool driverDialogWanted() const { return openDriver_; }

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

    // AudioLists: the two lists as the source discovery sees them.
    bool listsReady() const override;
    void clearSources() override;
    void addSource(const QString& name) override;
    bool selectSourceStartingWith(const QString& prefix) override;
    QString selectedSource() const override;
    void clearInputs() override;
    void setInputsEnabled(bool enabled) override;
    void addInput(const QString& name) override;
    int inputCount() const override;
    QString inputText(int index) const override;
    int selectedInput() const override;
    void selectInput(int index) override;
    bool selectInputStartingWith(const QString& prefix) override;

protected:
    void reject() override; // Esc and the close button: Cancel

private:
    void setReport(const QString& text);
    void appendReport(const QString& text);
    void startLevelTest();
    // The test graph runs (the chosen source records) until the verdict.
    bool startTestRecording();
    void stopTestRecording();
    // The test graph of the chosen source; false after its messages.
    bool buildTestGraph();
    void tearDownTestGraph();
    void closeWithPanelRestored(bool accepted);
    void finishManualOk();
    void setAudioLabel(const QString& text);

    AudioHost& host_;
    QComboBox* sources_ = nullptr;     // 1213
    QComboBox* inputs_ = nullptr;      // 1031
    QCheckBox* autoDetect_ = nullptr;  // 1108, toggled by its handler only
    QCheckBox* dualAudio_ = nullptr;   // 1122, toggled by its handler only
    QPushButton* test_ = nullptr;      // 1057
    QPlainTextEdit* report_ = nullptr; // 1059
    bool testFailed_ = false;
    bool openDriver_ = false;
    bool filling_ = false; // the lists are being filled: selection changes are not the user's
    std::unique_ptr<RecordingEngine> testGraph_;
    std::unique_ptr<platform::OwnedTitle> title_;
};

} // namespace recorder::audio
