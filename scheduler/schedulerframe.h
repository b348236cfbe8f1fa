#pragma once
// The scheduler's hidden frame "Scheduler": it owns the title the recorder
// finds the scheduler by, the one-second timer (clock, first-tick start-up,
// status line), the engine, and the editor and list windows with the state
// they share (the pending entry and the change mode). The frame has no
// window of its own on this desktop: minimising or restoring it minimises or
// restores the editor and the list window.

#include "platform/bus/windowbus.h"
#include "scheduler/engine.h"
#include "scheduler/parameters.h"

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace scheduler {

class TimerDlg;
class ListDlg;

inline constexpr char kCaption[] = "Vantor";
inline constexpr char kFrameTitle[] = "Scheduler";

enum class ListMode { View, Merge, Change };

class SchedulerFrame : public QObject, public platform::WindowHandler {
    Q_OBJECT
public:
    explicit SchedulerFrame(Parameters parameters);
    ~SchedulerFrame() override;

    // Ends the program (closing the editor); the program installs
    // platform::endProcess, tests something they can observe.
    std::function<void(int code)> endProgram;

    // Owns "Scheduler" and starts timer 1. The editor comes with the first tick.
    void start();
    // One tick of timer 1.
    void tick();

    const Parameters& parameters() const { return parameters_; }
    ScheduleEngine& engine() { return *engine_; }
    QString scheduleFolder() const { return parameters_.scheduleFolder; }
    QString settingsPath() const;
    QString frameTitle() const;

    TimerDlg* editor() const;
    ListDlg* listWindow() const;

    void enable();
    void disable(const QString& status = {});
    // The editor's "Enable" button: enables, or offers to stop when active.
    void enableButton();

    // The list window in `mode` (opened, or reloaded when open).
    void openList(ListMode mode);
    ListMode mode() const { return mode_; }
    void setMode(ListMode mode) { mode_ = mode; }
    // The entry the editor saved, stored by the list window in merge mode.
    std::optional<EntryTexts> pendingEntry;

    // Minimises or restores the editor and the list window.
    void minimiseFrame();
    void restoreFrame();

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void setStatus(const QString& status);
    int messageFromAnyThread(const QString& text, int buttons);

    Parameters parameters_;
    std::unique_ptr<ScheduleEngine> engine_;
    std::unique_ptr<platform::OwnedTitle> frame_;
    QBasicTimer timer1_;
    bool firstTick_ = true;
    QPointer<TimerDlg> editor_;
    QPointer<ListDlg> list_;
    ListMode mode_ = ListMode::View;
    platform::MessageId scheduleNotice_ = 0;
};

} // namespace scheduler
