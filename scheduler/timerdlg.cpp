/*
 * The dialog builds every control, tags each one with its numeric id as its object name, and lays
 * them out in fields, date and time, repeat boxes, buttons and a status line. Buttons run the
 * dialog's own commands or call straight into the SchedulerFrame it was given; that frame must
 * outlive the dialog. Entries come in through showEntry and showTexts, and go out through
 * fields(), which saveSchedule passes to composeEntry. The Once, Daily and weekday boxes are kept
 * apart by repeatClicked. Closing the dialog, including by Escape, calls the frame's endProgram
 * hook.
 */
#include "scheduler/timerdlg.h"

#include "platform/core/codepage.h"
#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "scheduler/listdlg.h"
#include "scheduler/schedulerframe.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace scheduler {
namespace {

// The scheduler's help page ships in the program folder.
constexpr char kHelpPage[] = "SchedulerHelp.html";

// Sets the id as the decimal object name, so a control can be found with
// findChild(QString::number(id)). It returns the same pointer, so creating and tagging a control
// fit in one expression.
template <typename W> W* named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// EditorFields holds byte arrays, so each edit's text is passed through platform::toAnsi before it
// is stored.
QByteArray ansi(const QLineEdit* edit) {
    return platform::toAnsi(edit->text());
}

} // namespace

// The order of construction matters: setCurrentTime near the end writes to calendar_ and
// startTime_, and the parameter reads use the edits, so every widget must exist before the
// "Initial values" block runs.
TimerDlg::TimerDlg(SchedulerFrame* frame) : frame_(frame) {
    setWindowTitle(QStringLiteral("Schedule Recordings"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    name_ = named(new QLineEdit(this), kName);
    address_ = named(new QLineEdit(this), kAddress);
    program_ = named(new QLineEdit(this), kProgram);
    window_ = named(new QLineEdit(this), kWindow);
    calendar_ = named(new QCalendarWidget(this), kCalendar);
    startTime_ = named(new QTimeEdit(this), kStartTime);
    // The start time is edited on the 12-hour clock with an AM/PM mark, in the same form that
    // clockText shows.
    startTime_->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    duration_ = named(new QLineEdit(this), kDuration);
    auto* testUrl = named(new QPushButton(QStringLiteral("Test URL"), this), kTestUrl);
    auto* setNow =
        named(new QPushButton(QStringLiteral("Set Current Time"), this), kSetCurrentTime);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("File Name"), this), 0, 0);
    fields->addWidget(name_, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("URL/File Path"), this), 1, 0);
    fields->addWidget(address_, 1, 1);
    fields->addWidget(testUrl, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Program Name"), this), 2, 0);
    fields->addWidget(program_, 2, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Window position"), this), 3, 0);
    fields->addWidget(window_, 3, 1, 1, 2);

    auto* repeat = new QGroupBox(QStringLiteral("Repeat"), this);
    auto* repeatRow = new QHBoxLayout(repeat);
    once_ = named(new QCheckBox(QStringLiteral("Once"), repeat), kOnce);
    daily_ = named(new QCheckBox(QStringLiteral("Daily"), repeat), kDaily);
    repeatRow->addWidget(once_);
    repeatRow->addWidget(daily_);
    // days_, kDayNames and kDays share one index, so box i gets the name and id of the same
    // weekday, Sunday first.
    for (size_t i = 0; i < days_.size(); ++i) {
        days_[i] = named(new QCheckBox(QString::fromLatin1(kDayNames[i]), repeat), kDays[i]);
        repeatRow->addWidget(days_[i]);
    }
    // These connections use clicked rather than toggled, because setChecked in repeatClicked and
    // setRepeatFromText does not emit clicked. That keeps the clearing of other boxes from
    // triggering itself again.
    connect(once_, &QCheckBox::clicked, this, [this] { repeatClicked(kOnce); });
    connect(daily_, &QCheckBox::clicked, this, [this] { repeatClicked(kDaily); });
    for (size_t i = 0; i < days_.size(); ++i)
        connect(days_[i], &QCheckBox::clicked, this, [this, i] { repeatClicked(kDays[i]); });

    auto* timeColumn = new QGridLayout;
    timeColumn->addWidget(new QLabel(QStringLiteral("Start Time"), this), 0, 0);
    timeColumn->addWidget(startTime_, 0, 1);
    timeColumn->addWidget(new QLabel(QStringLiteral("Duration"), this), 1, 0);
    timeColumn->addWidget(duration_, 1, 1);
    timeColumn->addWidget(setNow, 2, 0, 1, 2);
    clock_ = named(new QLabel(this), kClock);
    timeColumn->addWidget(clock_, 3, 0, 1, 2);
    timeColumn->setRowStretch(4, 1);

    auto* when = new QHBoxLayout;
    when->addWidget(calendar_);
    when->addLayout(timeColumn);

    auto* save = named(new QPushButton(QStringLiteral("Save Schedule"), this), kSave);
    enable_ = named(new QPushButton(QStringLiteral("Enable"), this), kEnable);
    disable_ = named(new QPushButton(QStringLiteral("Disable"), this), kDisable);
    auto* view = named(new QPushButton(QStringLiteral("View scheduler"), this), kViewScheduler);
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), kClose);
    auto* help = named(new QPushButton(QStringLiteral("Help"), this), kHelp);
    status_ = named(new QLabel(QStringLiteral("Scheduler is disabled"), this), kStatus);
    // With autoDefault off, pressing Enter in a line edit does not press whichever of these
    // buttons would otherwise become the dialog's default.
    for (QPushButton* b : {save, enable_, disable_, view, close, help, testUrl, setNow})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {save, enable_, disable_, view, close, help})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(when);
    layout->addWidget(repeat);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    connect(save, &QPushButton::clicked, this, &TimerDlg::saveSchedule);
    connect(enable_, &QPushButton::clicked, frame_, &SchedulerFrame::enableButton);
    // Enable connects straight to a frame slot, while Disable and View go through lambdas that
    // pass no arguments or a fixed ListMode.
    connect(disable_, &QPushButton::clicked, frame_, [this] { frame_->disable(); });
    connect(view, &QPushButton::clicked, frame_, [this] { frame_->openList(ListMode::View); });
    connect(close, &QPushButton::clicked, this, &TimerDlg::close);
    connect(help, &QPushButton::clicked, this,
            [] { platform::openDocument(platform::programPath(QLatin1String(kHelpPage))); });
    connect(testUrl, &QPushButton::clicked, this, &TimerDlg::testUrl);
    connect(setNow, &QPushButton::clicked, this, &TimerDlg::setCurrentTime);

    // Initial values.
    const Parameters& p = frame_->parameters();
    // Fills the calendar and the start time with the current date and time, to the second.
    setCurrentTime();
    // The stored duration is shown only when p.format is 2; for any other format the box starts at
    // zero.
    duration_->setText(p.format == 2 ? platform::fromAnsi(p.duration) : QStringLiteral("00:00:00"));
    name_->setText(platform::fromAnsi(p.file));
    window_->setText(platform::fromAnsi(p.pos));
    // Once is the starting repeat choice, so a fresh entry already satisfies the exclusivity that
    // repeatClicked enforces.
    once_->setChecked(true);
}

void TimerDlg::setClock(QTime time) {
    clock_->setText(QString::fromLatin1(clockText(time)));
}

void TimerDlg::setStatus(const QString& status) {
    status_->setText(status);
}

QString TimerDlg::status() const {
    return status_->text();
}

// Any id other than kEnable focuses the Disable button.
void TimerDlg::focusButton(int id) {
    (id == kEnable ? enable_ : disable_)->setFocus();
}

// Builds a snapshot of the controls as they are at the moment of the call. Bit i of days is set
// from days_[i], so bit 0 is Sunday.
EditorFields TimerDlg::fields() const {
    EditorFields f;
    f.name = ansi(name_);
    f.address = ansi(address_);
    f.program = ansi(program_);
    f.window = ansi(window_);
    f.duration = ansi(duration_);
    f.once = once_->isChecked();
    f.daily = daily_->isChecked();
    for (size_t i = 0; i < days_.size(); ++i)
        f.days.set(i, days_[i]->isChecked());
    f.date = calendar_->selectedDate();
    f.time = startTime_->time();
    return f;
}

// The clicked box itself is never changed here, only the others. Clicking Once clears Daily and
// all the weekdays. Clicking Tuesday clears Once and Daily but keeps the other weekdays, so
// several days can be picked. Clicking a checked Once off leaves no box checked.
void TimerDlg::repeatClicked(int id) {
    if (id == kOnce || id == kDaily) {
        (id == kOnce ? daily_ : once_)->setChecked(false);
        for (QCheckBox* day : days_)
            day->setChecked(false);
    } else {
        once_->setChecked(false);
        daily_->setChecked(false);
    }
}

// Every box is cleared first, so nothing from a previous entry remains. Matching is by substring
// with Once taking priority, then Daily; only when neither is found does each weekday box follow
// whether its name occurs in the text.
void TimerDlg::setRepeatFromText(const QByteArray& repeat) {
    once_->setChecked(false);
    daily_->setChecked(false);
    for (QCheckBox* day : days_)
        day->setChecked(false);
    if (repeat.contains("Once")) {
        once_->setChecked(true);
    } else if (repeat.contains("Daily")) {
        daily_->setChecked(true);
    } else {
        for (size_t i = 0; i < days_.size(); ++i)
            days_[i]->setChecked(repeat.contains(kDayNames[i]));
    }
}

void TimerDlg::showTexts(const EntryTexts& t, const LocalTime& start, const LocalTime& end) {
    name_->setText(platform::fromAnsi(t.name));
    address_->setText(platform::fromAnsi(t.address));
    program_->setText(platform::fromAnsi(t.program));
    window_->setText(platform::fromAnsi(t.window));
    // An invalid start, meaning text that did not parse, leaves the calendar and the time as they
    // were.
    if (start.isValid()) {
        calendar_->setSelectedDate(start.date());
        startTime_->setTime(start.time());
    }
    // The duration is replaced only when both ends are valid. For example, a start at 20:07:09 and
    // an end at 21:37:09 give secsTo 5400, shown as "01:30:00".
    if (start.isValid() && end.isValid())
        duration_->setText(QString::fromLatin1(durationText(start.secsTo(end))));
    setRepeatFromText(t.repeat);
}

void TimerDlg::showEntry(const EntryRecord& r) {
    EntryTexts t;
    t.name = r.name;
    t.address = r.address;
    t.program = r.program;
    t.repeat = r.repeatText;
    // The rectangle becomes "left,top,right,bottom", so a rect of 10,20,810,620 shows as
    // "10,20,810,620".
    t.window = QByteArray::number(r.rect.left) + ',' + QByteArray::number(r.rect.top) + ',' +
               QByteArray::number(r.rect.right) + ',' + QByteArray::number(r.rect.bottom);
    showTexts(t, r.start, r.end);
}

// A corrected duration is written back even when the save fails, so the user sees the value
// composeEntry settled on. On success the pending entry is stored on the frame, the list opens in
// merge mode, the scheduler is disabled, and it is enabled again only if the user answers Yes; in
// that case the list window, if there is one, is closed.
void TimerDlg::saveSchedule() {
    const ComposeResult result =
        composeEntry(fields(), frame_->settingsPath(), frame_->engine().targetTitle());
    if (result.correctedDuration)
        duration_->setText(QString::fromLatin1(*result.correctedDuration));
    if (!result.saved)
        return;
    frame_->pendingEntry = result.pending;
    frame_->openList(ListMode::Merge);
    frame_->disable();
    if (platform::messageBox(QStringLiteral("Enable scheduler now?"), platform::MB_YESNO) ==
        platform::IDYES) {
        frame_->enable();
        if (ListDlg* list = frame_->listWindow())
            list->close();
    }
}

// QDateTime::currentDateTime gives local time. The time is rebuilt from hour, minute and second,
// so milliseconds are dropped and match what the file keeps.
void TimerDlg::setCurrentTime() {
    const QDateTime now = QDateTime::currentDateTime();
    calendar_->setSelectedDate(now.date());
    startTime_->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void TimerDlg::testUrl() {
    const QString address = address_->text().left(4499);
    if (!address.isEmpty() &&
        (address.contains(QStringLiteral("://")) || address.contains(QStringLiteral(":\\"))))
        platform::openDocument(address);
}

// The close is always accepted. endProgram is called only when the hook is set, with 0.
void TimerDlg::closeEvent(QCloseEvent* event) {
    event->accept();
    if (frame_->endProgram)
        frame_->endProgram(0);
}

// Escape ends up here. Routing it to close() makes it end the program too, instead of only hiding
// the dialog.
void TimerDlg::reject() {
    close();
}

void TimerDlg::changeEvent(QEvent* event) {
    // Minimising the editor minimises the frame, and the list window with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // The list window is minimised only if it exists and is not already minimised. The base
        // handler still runs afterwards for every event.
        if (ListDlg* list = frame_->listWindow(); list && !list->isMinimized())
            list->showMinimized();
    }
    QDialog::changeEvent(event);
}

} // namespace scheduler
