#pragma once
// What the panel asks or tells when a recording starts: the "continue
// recording" question when the panel would stay over the recorded area,
// and the background-mode hint. Both may be switched off for good by the
// user (`ShowMsg` bit 0, `ShowInfo`). User-interface thread.

#include <QDialog>

class QCheckBox;

namespace recorder {

// The "continue recording" question, template 414: "Start Recording" or "Setup".
class ContinueRecordingDlg : public QDialog {
    Q_OBJECT
public:
    static const QString kText;
    explicit ContinueRecordingDlg(QWidget* parent = nullptr);
    void done(int result) override;

private:
    QCheckBox* askAgain_;
};

// Asks the question (answered from the test script when questions are
// scripted); true for "Start Recording".
bool askContinueRecording(QWidget* parent);

// The background-mode hint, shown beside the recording; not waited for.
class BackgroundHintDlg : public QDialog {
    Q_OBJECT
public:
    static const QString kTitle;
    explicit BackgroundHintDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    QCheckBox* dontShow_;
};

// Opens the one hint window (or raises it when it is open).
void showBackgroundModeHint(QWidget* parent);

} // namespace recorder
