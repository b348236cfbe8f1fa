#pragma once
// Times as the schedule file holds them: local wall-clock time with no time
// zone attached, and the date-time text "Mar 05,2010 08:07:09 PM".
//
// A LocalTime is a QDateTime marked as UTC whose fields are the
// local calendar fields, so arithmetic and comparisons never pass through a
// time-zone conversion. An invalid LocalTime stands for "no time" (a text
// that did not parse): such an entry never starts.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace scheduler {

using LocalTime = QDateTime;

// The local calendar fields of `date` and `time`, milliseconds dropped.
LocalTime makeLocalTime(QDate date, QTime time);
// The current local time (milliseconds kept).
LocalTime localNow();

// "%s %s,%s %s:%s:%s %s": month name, two-digit day, year, two-digit hour on
// the 12-hour clock, minute, second, "AM" or "PM".
QByteArray formatScheduleTime(const LocalTime& time);

// The text back into a time; invalid when the month name is missing, a
// number is out of range, the half-day mark is neither "AM" nor "PM", or the
// date does not exist. `isEnd` only labels the trace.
LocalTime parseScheduleTime(const QByteArray& text, bool isEnd = false);

// A span of whole seconds as "hh:mm:ss": hours (days included) and the two
// other parts, each at least two digits.
QByteArray durationText(qint64 seconds);

// "hh:mm:ss AM" on the 12-hour clock, for the editor's clock.
QByteArray clockText(QTime time);

// Decimal reading as the file is read: leading blanks skipped, an optional
// sign, digits up to the first non-digit; 0 when there are none.
qint64 readDecimal(QByteArrayView text);

} // namespace scheduler
