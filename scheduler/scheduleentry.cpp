/*
 * Builds and reads the text pieces of one schedule line: the weekday index, repeat texts in both
 * directions, the two line forms, one field cut out between markers, and the window rectangle.
 * Both line forms join the seven EntryTexts in file order with the marker constants, and cutField
 * reads them back for the list and the engine, so a marker change here affects writing and reading
 * alike.
 */
#include "scheduler/scheduleentry.h"

#include <algorithm>
#include <climits>

namespace scheduler {

int weekdayIndex(QDate date) {
    // Sunday's 7 wraps to 0, so the result indexes kDayNames and DaySet directly; a Wednesday
    // gives 3.
    return date.dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
}

QByteArray repeatText(RepeatMode mode, DaySet days) {
    switch (mode) {
    case RepeatMode::Once:
        return " Once";
    case RepeatMode::Daily:
        return " Daily";
    case RepeatMode::Weekly: {
        QByteArray text;
        // Days come out Sunday first, whatever order they were set in: bits 5 and 1 give " Mon
        // Fri".
        for (size_t i = 0; i < kDayNames.size(); ++i)
            if (days.test(i))
                text += QByteArray(" ") + kDayNames[i];
        return text;
    }
    case RepeatMode::None:
        break;
    }
    return {};
}

Repeat readRepeat(const QByteArray& text) {
    Repeat r;
    // "Daily" wins over any day names in the same text, and the days stay empty.
    if (text.contains("Daily")) {
        r.mode = RepeatMode::Daily;
        return r;
    }
    for (size_t i = 0; i < kDayNames.size(); ++i)
        if (text.contains(kDayNames[i]))
            r.days.set(i);
    // A text naming no day, such as " Once" or an empty one, reads as once.
    r.mode = r.days.any() ? RepeatMode::Weekly : RepeatMode::Once;
    return r;
}

QByteArray appendFormLine(const EntryTexts& e) {
    // The repeat text follows "REPEAT:" directly because repeatText supplies its own leading
    // blank.
    return e.name + kUrlMarker + e.address + kStartMarker + e.start + kEndMarker + e.end +
           " REPEAT:" + e.repeat + kProgMarker + e.program + kWndMarker + e.window + "\r\n";
}

QByteArray rewriteFormLine(const EntryTexts& e) {
    return e.name + kUrlMarker + e.address + kStartMarker + e.start + kEndMarker + e.end +
           kRepeatMarker + (e.repeat.isEmpty() ? QByteArray("Once") : e.repeat) + kProgMarker +
           e.program + kWndMarker + e.window + "\r\n";
}

FieldCut cutField(const QByteArray& line, const char* marker, const char* next) {
    FieldCut cut;
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return cut;
    cut.found = true;
    // Without its terminator, " URL: " is 6 bytes long, so the field starts 6 bytes past the
    // match.
    const qsizetype from = at + qsizetype(qstrlen(marker));
    if (!next) {
        cut.text = line.mid(from);
        return cut;
    }
    // The next marker is searched only from this field's start, so an earlier copy of it in the
    // line is ignored.
    const qsizetype to = line.indexOf(next, from);
    if (to < 0) {
        cut.nextMissing = true;
        return cut;
    }
    cut.text = line.mid(from, to - from);
    return cut;
}

WindowRect readWindowRect(const QByteArray& window) {
    WindowRect r;
    if (!window.contains(','))
        return r;
    // readDecimal yields 64-bit values; clamping keeps an oversized number at INT_MAX instead of
    // wrapping.
    const auto clamped = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); };
    r.left = clamped(readDecimal(window));
    int* after[] = {&r.top, &r.right, &r.bottom};
    int commas = 0;
    // Each of the first three commas fills the next coordinate from the number after it;
    // "10,20,300,400" gives 10, 20, 300, 400.
    for (qsizetype i = 0; i < window.size() && commas < 3; ++i)
        if (window[i] == ',')
            *after[commas++] = clamped(readDecimal(QByteArrayView(window).sliced(i + 1)));
    return r;
}

} // namespace scheduler
