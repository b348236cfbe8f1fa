/*
 * Puts up the two start-of-recording dialogs and records a user's wish to stop seeing them. The
 * continue-recording question is modal: askContinueRecording either takes an answer from the
 * scripted-question source, keyed by the question text, or runs the dialog and reports whether
 * Start Recording was chosen. The background-mode hint is modeless and kept as a single instance
 * that deletes itself on close. The boxes in the two dialogs change ShowMsg bit 0 or ShowInfo in
 * the settings, which are saved straight away.
 */
#include "recorder/panel/windows/startquestions.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/trace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

// The question text is also the key under which a scripted answer is looked up, so changing the
// wording changes which scripted answer matches.
const QString ContinueRecordingDlg::kText =
    QStringLiteral("The control panel is over the area that will be recorded.\n\n"
                   "Start Recording: record now.\n"
                   "Setup: choose whether the panel stays, hides or is minimised while recording.");

ContinueRecordingDlg::ContinueRecordingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(platform::messageCaption());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(kText, this);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    layout->addWidget(text);
    askAgain_ = new QCheckBox(QStringLiteral("Ask me again next time"), this);
    askAgain_->setObjectName(QStringLiteral("askAgain"));
    askAgain_->setChecked(true);
    layout->addWidget(askAgain_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start =
        buttons->addButton(QStringLiteral("Start Recording"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Setup"), QDialogButtonBox::RejectRole);
    start->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// QDialog routes accept, reject, Escape and closing the window through done, so the ask-again
// choice is kept whichever way the question ends.
void ContinueRecordingDlg::done(int result) {
    if (!askAgain_->isChecked()) {
        // Clears only bit 0 of ShowMsg and leaves the other bits as they were, e.g. 3 becomes 2.
        settings().ShowMsg &= ~1;
        settingsStore().saveSettings();
    }
    QDialog::done(result);
}

bool askContinueRecording(QWidget* parent) {
    if (platform::modalQuestionsScripted()) {
        // "yes" or "ok" starts; "no" or "cancel" is Setup; none left: the default.
        const std::optional<QString> answer = platform::scriptedAnswer(ContinueRecordingDlg::kText);
        return !answer || *answer == QLatin1String("yes") || *answer == QLatin1String("ok");
    }
    ContinueRecordingDlg dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

const QString BackgroundHintDlg::kTitle = QStringLiteral("Pellora Video - Background mode");

BackgroundHintDlg::BackgroundHintDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("<p><b>Recording in background mode</b></p>"
                       "<p>The window you picked is recorded while you go on working.</p>"
                       "<ul><li>The <b>SHOW</b> button on the panel shows or hides the recorded "
                       "window.</li>"
                       "<li>Do not minimise or close the recorded window, and do not open a New "
                       "Tab in it.</li>"
                       "<li>Press <b>Stop</b> on the panel to end the recording.</li></ul>"),
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    layout->addWidget(text);
    dontShow_ = new QCheckBox(QStringLiteral("Do not show this again"), this);
    dontShow_->setObjectName(QStringLiteral("dontShow"));
    layout->addWidget(dontShow_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BackgroundHintDlg::accept);
    layout->addWidget(buttons);
}

// Only OK saves the choice; closing the hint any other way goes through reject and leaves ShowInfo
// unchanged.
void BackgroundHintDlg::accept() {
    if (dontShow_->isChecked()) {
        settings().ShowInfo = 1;
        settingsStore().saveSettings();
    }
    QDialog::accept();
}

void showBackgroundModeHint(QWidget* parent) {
    // The QPointer goes null once the WA_DeleteOnClose dialog has been deleted, so a call after it
    // closed makes a new one; while it is open, later calls only show and raise it, and their
    // parent is not used.
    static QPointer<BackgroundHintDlg> open;
    if (!open) {
        open = new BackgroundHintDlg(parent);
        DebugTrace(QStringLiteral("Background-mode hint shown"));
    }
    open->show();
    open->raise();
}

} // namespace recorder
