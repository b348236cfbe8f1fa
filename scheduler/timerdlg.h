#pragma once
// The editor "Schedule Recordings": one entry is put together and saved here,
// and the scheduler is enabled or disabled. Closing it ends the program.
// Controls carry their ids as object names.

#include "scheduler/composeentry.h"
#include "scheduler/engine.h"

#include <QDialog>

#include <array>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace scheduler {

class SchedulerFrame;

class TimerDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kName = 1018;
    static constexpr int kAddress = 1019;
    static constexpr int kTestUrl = 1024;
    static constexpr int kProgram = 1021;
    static constexpr int kWindow = 1020;
    static constexpr int kCalendar = 1007;
    static constexpr int kStartTime = 1008;
    static constexpr int kDuration = 1013;
    static constexpr int kSetCurrentTime = 1005;
    static constexpr std::array<int, 7> kDays = {142, 144, 132, 134, 136, 138, 140}; // Sun .. Sat
    static constexpr int kOnce = 146;
    static constexpr int kDaily = 148;
    static constexpr int kSave = 1026;
    static constexpr int kEnable = 1006;
    static constexpr int kDisable = 1009;
    static constexpr int kStatus = 1027;
    static constexpr int kViewScheduler = 1015;
    static constexpr int kClock = 1030;
    static constexpr int kClose = 2;
    static constexpr int kHelp = 3;

    explicit TimerDlg(SchedulerFrame* frame);

    void setClock(QTime time);
    void setStatus(const QString& status);
    QString status() const;
    void focusButton(int id);

    // The editor's fields as "Save Schedule" reads them.
    EditorFields fields() const;
    // Fills the editor from an entry: name, address, program, window text,
    // start, duration and repeat boxes.
    void showTexts(const EntryTexts& texts, const LocalTime& start, const LocalTime& end);
    // A starting entry, shown by its timer.
    void showEntry(const EntryRecord& record);

    // The commands.
    void saveSchedule();
    void setCurrentTime();
    void testUrl();
    void repeatClicked(int id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void setRepeatFromText(const QByteArray& repeat);

    SchedulerFrame* frame_;
    QLineEdit* name_;
    QLineEdit* address_;
    QLineEdit* program_;
    QLineEdit* window_;
    QCalendarWidget* calendar_;
    QTimeEdit* startTime_;
    QLineEdit* duration_;
    std::array<QCheckBox*, 7> days_{};
    QCheckBox* once_;
    QCheckBox* daily_;
    QLabel* status_;
    QLabel* clock_;
    QPushButton* enable_;
    QPushButton* disable_;
};

} // namespace scheduler
