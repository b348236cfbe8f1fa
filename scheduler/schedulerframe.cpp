/*
 * Wires the schedule engine to the platform window bus and to the scheduler's windows, and drives
 * them from a one-second timer. The constructor registers the notice message and gives the engine
 * its callbacks. Callbacks that touch windows are queued or auto-connected to this object's
 * thread, and a message box requested from another thread blocks that caller until it is answered.
 * start must run before any tick: it takes the frame title and starts the timer, and the first
 * tick creates the editor and enables the engine. Both windows are held through QPointer, so a
 * deleted window reads as null.
 */
#include "scheduler/schedulerframe.h"

#include "platform/core/messagebox.h"
#include "scheduler/listdlg.h"
#include "scheduler/timerdlg.h"

#include <QThread>
#include <QTimerEvent>

namespace scheduler {

SchedulerFrame::SchedulerFrame(Parameters parameters) : parameters_(std::move(parameters)) {
    // The id is kept so windowMessage can recognise the notice and postEndNotice can send it.
    scheduleNotice_ = platform::registerWindowMessage(QStringLiteral("Tarvo schedule"));
    EngineEnvironment env;
    env.findWindow = platform::findWindow;
    env.restoreWindow = [](const QString& title) {
        // The recorder window is reached by its title; restoring it is a posted show-window
        // message.
        platform::postMessage(title, platform::WM_SHOWWINDOW, platform::SW_RESTORE, 0);
    };
    env.lowerFrame = [this] {
        // Queued, so the minimising happens later on this object's thread even when the caller is
        // already on it.
        QMetaObject::invokeMethod(
            this, [this] { minimiseFrame(); }, Qt::QueuedConnection);
    };
    env.sendStart = [](const QString& title, const QByteArray& utf16) {
        platform::sendCopyData(title, kStartCommand, utf16);
    };
    const platform::MessageId notice = scheduleNotice_;
    env.postEndNotice = [notice](const QString& title) {
        platform::postMessage(title, notice, 7, 7);
    };
    env.messageBox = [this](const QString& text, int buttons) {
        return messageFromAnyThread(text, buttons);
    };
    env.setStatus = [this](const QString& status) {
        // AutoConnection runs the update at once on this thread and queues it from any other.
        QMetaObject::invokeMethod(
            this, [this, status] { setStatus(status); }, Qt::AutoConnection);
    };
    env.showEntry = [this](const EntryRecord& record) {
        QMetaObject::invokeMethod(
            this,
            [this, record] {
                // The record is captured by value for the queued call, and editor_ is checked when
                // the call runs because the editor may be gone by then.
                if (editor_)
                    editor_->showEntry(record);
            },
            Qt::QueuedConnection);
    };
    engine_ = std::make_unique<ScheduleEngine>(std::move(env));
    // This is the same schedule.log path in the schedule folder that ScheduleList uses.
    engine_->setScheduleFile(parameters_.scheduleFolder + QStringLiteral("/schedule.log"));
    engine_->setRecorderTitle(parameters_.recorderTitle);
}

SchedulerFrame::~SchedulerFrame() {
    // The engine, whose callbacks reach the editor, is destroyed before the windows.
    engine_.reset();
    delete list_;
    delete editor_;
}

TimerDlg* SchedulerFrame::editor() const {
    return editor_;
}

ListDlg* SchedulerFrame::listWindow() const {
    return list_;
}

QString SchedulerFrame::settingsPath() const {
    return parameters_.scheduleFolder + QStringLiteral("/Settings.ini");
}

QString SchedulerFrame::frameTitle() const {
    return frame_ ? frame_->title() : QString();
}

int SchedulerFrame::messageFromAnyThread(const QString& text, int buttons) {
    // On this object's own thread the box is shown directly, because a blocking queued call to
    // one's own thread would deadlock.
    if (QThread::currentThread() == thread())
        return platform::messageBox(text, buttons);
    int answer = platform::IDOK;
    QMetaObject::invokeMethod(
        this, [&] { answer = platform::messageBox(text, buttons); }, Qt::BlockingQueuedConnection);
    return answer;
}

void SchedulerFrame::start() {
    frame_ = std::make_unique<platform::OwnedTitle>(QString::fromLatin1(kFrameTitle), this);
    // Timer 1 fires every second; timerEvent routes its events to tick.
    timer1_.start(1000, this);
}

void SchedulerFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer1_.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

void SchedulerFrame::tick() {
    // On the very first tick the editor does not exist yet, so no clock is shown until the second
    // tick.
    if (editor_)
        editor_->setClock(QTime::currentTime());
    if (firstTick_) {
        firstTick_ = false;
        // The editor is created here, so it appears only once the event loop has delivered a timer
        // event.
        editor_ = new TimerDlg(this);
        editor_->show();
        editor_->raise();
        // The scheduler is active from the start.
        enable();
        if (parameters_.minimise)
            minimiseFrame();
    }
    // While the engine is active, this overwrites every second any status that came through the
    // engine's callback.
    if (engine_->active() && editor_)
        setStatus(engine_->anyStarted() ? QStringLiteral("Scheduler is active counting...")
                                        : QStringLiteral("Scheduler is active waiting..."));
}

void SchedulerFrame::setStatus(const QString& status) {
    if (editor_)
        editor_->setStatus(status);
}

void SchedulerFrame::enable() {
    // The focused button shows the outcome: Enable after a successful enable, Disable after a
    // failed one.
    if (engine_->enable()) {
        if (editor_)
            editor_->focusButton(TimerDlg::kEnable);
    } else if (editor_) {
        editor_->focusButton(TimerDlg::kDisable);
    }
}

void SchedulerFrame::disable(const QString& status) {
    engine_->disable();
    // An empty status leaves the current status line unchanged.
    if (!status.isEmpty())
        setStatus(status);
}

void SchedulerFrame::enableButton() {
    if (!engine_->active()) {
        enable();
        return;
    }
    // Answering No keeps the scheduler running.
    if (platform::messageBox(QStringLiteral("Scheduler is currently active. Would you like to "
                                            "stop the scheduler now?"),
                             platform::MB_YESNO) == platform::IDYES)
        disable();
}

void SchedulerFrame::openList(ListMode mode) {
    mode_ = mode;
    // An open list is reused: it is reloaded in the new mode and brought to the front.
    if (list_) {
        list_->reload(mode);
        list_->raise();
        list_->activateWindow();
        return;
    }
    list_ = new ListDlg(this);
    // Closing deletes the window and list_ then reads null, so the next openList creates a new
    // one.
    list_->setAttribute(Qt::WA_DeleteOnClose);
    list_->reload(mode);
    list_->show();
}

void SchedulerFrame::minimiseFrame() {
    if (list_)
        list_->showMinimized();
    if (editor_)
        editor_->showMinimized();
}

void SchedulerFrame::restoreFrame() {
    if (editor_) {
        editor_->showNormal();
        editor_->raise();
        editor_->activateWindow();
    }
    if (list_)
        list_->showNormal();
}

qint64 SchedulerFrame::windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) {
    Q_UNUSED(lParam);
    if (message == scheduleNotice_)
        return 1;
    if (message == platform::WM_SHOWWINDOW) {
        // Any other show command, restore included, restores both windows.
        if (wParam == platform::SW_MINIMIZE || wParam == platform::SW_HIDE)
            minimiseFrame();
        else
            restoreFrame();
        return 1;
    }
    if (message == platform::WM_CLOSE) {
        // Without an endProgram callback the close is still reported as handled.
        if (endProgram)
            endProgram(0);
        return 1;
    }
    // Unrecognised messages return 0; those handled above return 1.
    return 0;
}

} // namespace scheduler
