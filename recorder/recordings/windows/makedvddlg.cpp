/*
 * Shows the progress of a DVD authoring and drives how it ends. The constructor registers the one
 * live dialog in a guarded pointer and marks the progress as shown in the shared DVD state. A
 * one-second timer then starts a DvdMonitor whose reports are queued onto the dialog's thread.
 * Cancel, Enter, Escape and the close box all go through cancel, which asks, sets DvdStop and,
 * while the monitor still runs, waits for its ended report before stopping the tool and closing.
 * closeNow hides the dialog and deletes it later.
 */
#include "recorder/recordings/windows/makedvddlg.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/trace.h"
#include "recorder/recordings/authoringtool.h"
#include "recorder/recordings/dvdauthoring.h"
#include "recorder/recordings/dvdmonitor.h"
#include "recorder/recordings/recordingsshell.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace recorder {
namespace {

// Guarded pointer: it turns null by itself when the dialog is destroyed, so instance() never hands
// out a deleted dialog.
QPointer<MakeDvdDlg> g_instance;

} // namespace

MakeDvdDlg* MakeDvdDlg::instance() {
    return g_instance.data();
}

MakeDvdDlg* MakeDvdDlg::showProgress(RecordingsShell& shell, QWidget* parent) {
    // The dialog frees itself through closeNow's deleteLater; the caller does not own the returned
    // pointer.
    auto* dialog = new MakeDvdDlg(shell, parent);
    dialog->show();
    return dialog;
}

MakeDvdDlg::MakeDvdDlg(RecordingsShell& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
    g_instance = this;
    dvdState().ProgressShown = true;
    setModal(false);
    setWindowTitle(QStringLiteral("Pellora Video - Make DVD files"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QStringLiteral("File: "), this);
    text_->setObjectName(QStringLiteral("text%1").arg(kTextId));
    layout->addWidget(text_);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progress%1").arg(kProgressId));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    layout->addWidget(bar_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &MakeDvdDlg::cancel);

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Play VOB file"), this, [this] { runCommand(PlayVobFile); });
    file->addAction(QStringLiteral("Open DVD folder"), this, [this] { runCommand(OpenDvdFolder); });
    layout->setMenuBar(bar);
    resize(368, 120);
    // The monitor is not started here but on the first tick, a second after the dialog is made.
    timer1_.start(1000, this);
}

MakeDvdDlg::~MakeDvdDlg() {
    // The monitor is asked to stop and joined before the widgets go.
    monitor_.reset();
    // Only the registered dialog clears the shared state, because after closeNow a newer dialog
    // may already hold it.
    if (g_instance == this) {
        g_instance = nullptr;
        dvdState().ProgressShown = false;
    }
}

QString MakeDvdDlg::progressText() const {
    return text_->text();
}

int MakeDvdDlg::progressValue() const {
    return bar_->value();
}

bool MakeDvdDlg::monitorRunning() const {
    return monitor_ && monitor_->running();
}

void MakeDvdDlg::setText(const QString& text) {
    // "File: " updates come often and are not traced; any other text is traced only when it
    // differs from the one shown.
    if (!text.startsWith(QStringLiteral("File: ")) && text != text_->text())
        DebugTrace(QStringLiteral("Make DVD files: %1").arg(text));
    text_->setText(text);
}

void MakeDvdDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer1_.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    timer1_.stop();
    startMonitor();
}

void MakeDvdDlg::startMonitor() {
    const DvdState& st = dvdState();
    DvdMonitorJob job;
    job.sourceName = st.DvdSourceName;
    job.sourcePath = st.SourcePath;
    job.dvdFolder = st.DvdFolder;
    job.toolTitle = authoringToolTitle();
    job.makeDvd = settings().MakeDVD != 0;

    // Everything the monitor reports is handed to this thread; what is still
    // queued when the dialog goes is dropped with it.
    QPointer<MakeDvdDlg> self(this);
    // Each report is wrapped as a queued call on the dialog, so it runs on the dialog's thread in
    // the order it was posted.
    const auto onUi = [self](auto work) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, work] {
                if (self)
                    work(self.data());
            },
            Qt::QueuedConnection);
    };
    DvdMonitorSink sink;
    sink.setProgress = [onUi](int value) {
        onUi([value](MakeDvdDlg* d) { d->bar_->setValue(value); });
    };
    sink.setText = [onUi](const QString& text) {
        onUi([text](MakeDvdDlg* d) { d->setText(text); });
    };
    sink.showMessage = [onUi](const QString& text) {
        onUi([text](MakeDvdDlg*) { platform::messageBox(text); });
    };
    sink.openDvdFolder = [onUi] { onUi([](MakeDvdDlg* d) { openAuthoredDvdFolder(d->shell_); }); };
    // When the monitor finishes, the dialog is restored if minimised and brought to the front.
    sink.finished = [onUi] {
        onUi([](MakeDvdDlg* d) {
            d->showNormal();
            d->raise();
            d->activateWindow();
        });
    };
    // The ended report is what lets a waiting cancel go on, through monitorEnded.
    sink.ended = [onUi] { onUi([](MakeDvdDlg* d) { d->monitorEnded(); }); };
    DvdMonitorProbe probe;
    const AuthoringTool* tool = &authoringTool();
    probe.toolFailed = [tool] { return tool->failed(); };
    // The tool runs while its window is there; our own child also while it
    // has not ended, should its title not have been had.
    probe.windowExists = [tool](const QString& title) {
        return platform::findWindow(title) || tool->underWay();
    };
    // From here the monitor runs until it ends or the destructor resets it.
    monitor_ = std::make_unique<DvdMonitor>(job, sink, probe);
}

void MakeDvdDlg::cancel() {
    // Once closing, any further cancel (a second click, Enter, the close box) does nothing.
    if (closing_)
        return;
    DvdState& st = dvdState();
    // A negative DvdInProgress means no authoring is under way, so the dialog closes without
    // asking.
    if (st.DvdInProgress >= 0) {
        if (platform::messageBox(QStringLiteral("Cancel DVD file making?"), platform::MB_YESNO) !=
            platform::IDYES)
            return;
        st.DvdStop = true;
        // Before its first tick there is no monitor to wait for; a running
        // one is stopped first, and the cancel goes on once it has.
        if (monitor_) {
            monitor_->wake();
            // The cancel waits only while an authoring is still marked and the monitor is running;
            // monitorEnded then completes it.
            if (st.DvdInProgress >= 0 && monitor_->running()) {
                cancelWaiting_ = true;
                return;
            }
        }
        stopAuthoring();
    }
    closeNow();
}

void MakeDvdDlg::monitorEnded() {
    // When the monitor ends with no cancel waiting, the dialog stays open.
    if (!cancelWaiting_)
        return;
    cancelWaiting_ = false;
    stopAuthoring();
    closeNow();
}

void MakeDvdDlg::stopAuthoring() {
    timer1_.stop();
    dvdState().DvdInProgress = -1;
    closeAuthoringTool(shell_);
}

void MakeDvdDlg::closeNow() {
    closing_ = true;
    // Closed now: a new authoring may start before the window is gone.
    g_instance = nullptr;
    dvdState().ProgressShown = false;
    hide();
    deleteLater();
}

// Both menu commands act on the authored DVD folder through the shell; any other id is ignored.
void MakeDvdDlg::runCommand(int command) {
    if (command == PlayVobFile)
        playAuthoredVob(shell_);
    else if (command == OpenDvdFolder)
        openAuthoredDvdFolder(shell_);
}

void MakeDvdDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MakeDvdDlg::closeEvent(QCloseEvent* event) {
    // The close box never closes the dialog directly: the event is ignored and cancel decides,
    // which may ask or wait first.
    event->ignore();
    cancel();
}

void MakeDvdDlg::reject() {
    cancel();
}

} // namespace recorder
