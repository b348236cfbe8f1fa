/*
 * Converts between schedule texts and times. Times are LocalTime values built from the wall-clock
 * date and time but tagged Qt::UTC, so the fields they hold are the local values exactly as read
 * or shown. formatScheduleTime writes a month name, a zero-padded day, the year and a 12-hour time
 * with AM or PM. parseScheduleTime reads that same layout at fixed offsets. readDecimal is the
 * lenient number reader that the window rectangle also uses.
 */
#include "scheduler/scheduletime.h"

#include <QTimeZone>

#include <array>

namespace scheduler {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "0%d" below 10, "%d" otherwise.
QByteArray twoDigits(qint64 value) {
    QByteArray text = QByteArray::number(value);
    // Negative values get no padding; 5 gives "05", 12 gives "12".
    return value < 10 && value >= 0 ? '0' + text : text;
}

// The number at `offset`, or 0 when the text is shorter.
qint64 numberAt(const QByteArray& text, qsizetype offset) {
    // Offsets past the end read as 0, which the range checks reject for day, year and hour.
    return offset < text.size() ? readDecimal(QByteArrayView(text).sliced(offset)) : 0;
}

} // namespace

LocalTime makeLocalTime(QDate date, QTime time) {
    // Milliseconds are dropped, so times built here compare equal to parsed times of the same
    // second.
    return LocalTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

LocalTime localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    // Unlike makeLocalTime, the current time keeps its milliseconds.
    return LocalTime(now.date(), now.time(), Qt::UTC);
}

qint64 readDecimal(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1'000'000'000'000LL)
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

QByteArray formatScheduleTime(const LocalTime& time) {
    if (!time.isValid())
        return {};
    const QDate d = time.date();
    const QTime t = time.time();
    // Hour 0 prints as 12 AM and hour 13 as 01 PM.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QByteArray(kMonths[size_t(d.month() - 1)]) + ' ' + twoDigits(d.day()) + ',' +
           QByteArray::number(d.year()) + ' ' + twoDigits(hour12) + ':' + twoDigits(t.minute()) +
           ':' + twoDigits(t.second()) + ' ' + (t.hour() < 12 ? "AM" : "PM");
}

LocalTime parseScheduleTime(const QByteArray& text, bool isEnd) {
    Q_UNUSED(isEnd);
    int month = 0;
    // The first month name found anywhere in the text wins, searched in calendar order.
    for (size_t i = 0; i < kMonths.size() && month == 0; ++i)
        if (text.contains(kMonths[i]))
            month = int(i) + 1;
    if (month == 0)
        return {};
    // The offsets follow formatScheduleTime's layout: day at 4, year at 7, hour at 12, minute at
    // 15, second at 18, AM or PM at 21.
    const qint64 day = numberAt(text, 4);
    const qint64 year = numberAt(text, 7);
    qint64 hour = numberAt(text, 12);
    const qint64 minute = numberAt(text, 15);
    const qint64 second = numberAt(text, 18);
    // The hour is checked on the 12-hour scale before conversion, so "00" or "13" is rejected.
    if (day < 1 || day > 31 || year < 1 || year > 3000 || hour < 1 || hour > 12 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return {};
    const QByteArray half = text.mid(21, 2);
    if (half == "AM") {
        // 12 AM becomes midnight and 12 PM stays 12; any other suffix, lowercase included, makes
        // the text invalid.
        if (hour == 12)
            hour = 0;
    } else if (half == "PM") {
        if (hour < 12)
            hour += 12;
    } else {
        return {};
    }
    const QDate date(int(year), month, int(day));
    // QDate rejects days the range check lets through, such as the 31st of a 30-day month.
    if (!date.isValid())
        return {};
    return LocalTime(date, QTime(int(hour), int(minute), int(second)), Qt::UTC);
}

QByteArray durationText(qint64 seconds) {
    // Hours do not wrap at 24: 90061 seconds gives "25:01:01".
    return twoDigits(seconds / 3600) + ':' + twoDigits(seconds / 60 % 60) + ':' +
           twoDigits(seconds % 60);
}

QByteArray clockText(QTime time) {
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return twoDigits(hour12) + ':' + twoDigits(time.minute()) + ':' + twoDigits(time.second()) +
           ' ' + (time.hour() < 12 ? "AM" : "PM");
}

} // namespace scheduler
