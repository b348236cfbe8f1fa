/*
 * Turns a copy of the schedule file into the entries a pass evaluates and places each one against
 * the clock. readScheduleFileCopy loads the bytes once. extractEntries walks them line by line
 * with cutField, carrying field texts from one line to the next and parsing the times and the
 * repeat mode. occurrenceAt takes one extracted entry and the current time and returns the start
 * and end to compare with it.
 */
#include "scheduler/schedulereader.h"

#include "platform/core/messagebox.h"

#include <QFile>

namespace scheduler {
namespace {

// The three outcomes let each caller decide whether a misplaced marker ends the pass or only
// blanks the field.
enum class Take { Taken, Absent, OutOfOrder };

// The field after `marker` up to `next` into `field` (at most limit - 1
// characters); a line without `marker` leaves the field as it was.
Take takeField(const QByteArray& line, const char* marker, const char* next, int limit,
               QByteArray& field) {
    const FieldCut cut = cutField(line, marker, next);
    if (!cut.found)
        return Take::Absent;
    if (cut.nextMissing)
        return Take::OutOfOrder;
    field = cut.text.left(limit - 1);
    return Take::Taken;
}

} // namespace

bool readScheduleFileCopy(const QString& path, QByteArray& copy) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::messageBox(
            QStringLiteral("Cannot open scheduler file %1. Cannot continue").arg(path));
        return false;
    }
    copy = file.readAll();
    // A file this small, such as a lone "\r\n", counts as holding no entry.
    if (copy.size() <= kEmptyFileBytes) {
        platform::messageBox(QStringLiteral("There are no scheduled recordings"));
        return false;
    }
    return true;
}

PassEntries extractEntries(const QByteArray& copy) {
    PassEntries pass;
    EntryTexts f;
    // Once set, complete stays set for the rest of the pass, so every later line makes an entry
    // from the carried-over texts, even without the two markers.
    bool complete = false; // a line of this pass held both " PROG: " and " WND: "
    qsizetype from = 0;
    // i counts every line, so e.line is the entry's file line index.
    for (int i = 0; i < kMaxScheduleLines; ++i) {
        const qsizetype lf = copy.indexOf('\n', from);
        // Text after the last LF is never read.
        if (lf < 0)
            break;
        // The line keeps its CR; it can only trail the window field, where it is cut off below.
        const QByteArray line = copy.mid(from, lf - from);
        from = lf + 1;

        if (const qsizetype url = line.indexOf(kUrlMarker); url >= 0)
            f.name = line.left(std::min<qsizetype>(url, kTextLimit - 1));
        // The first field found out of order ends the whole pass, dropping this line and every
        // later one.
        if (takeField(line, kUrlMarker, kStartMarker, kTextLimit, f.address) == Take::OutOfOrder ||
            takeField(line, kStartMarker, kEndMarker, kTextLimit, f.start) == Take::OutOfOrder ||
            takeField(line, kEndMarker, kRepeatMarker, kTextLimit, f.end) == Take::OutOfOrder)
            break;
        // A misplaced repeat only blanks that field and flags the pass; the line can still make an
        // entry, whose repeat then reads as once.
        if (takeField(line, kRepeatMarker, kProgMarker, kTextLimit, f.repeat) == Take::OutOfOrder) {
            f.repeat.clear();
            pass.bad = true;
        }
        if (takeField(line, kProgMarker, kWndMarker, kProgramLimit, f.program) == Take::OutOfOrder)
            break;
        if (const FieldCut wnd = cutField(line, kWndMarker, nullptr); wnd.found) {
            QByteArray window = wnd.text;
            // Cutting at the first CR drops the line end and anything after it.
            if (const qsizetype cr = window.indexOf('\r'); cr >= 0)
                window.truncate(cr);
            f.window = window.left(kWindowLimit - 1);
        }
        if (line.contains(kProgMarker) && line.contains(kWndMarker))
            complete = true;
        if (!complete)
            continue;
        ExtractedEntry e;
        e.line = i;
        e.texts = f;
        e.repeat = readRepeat(f.repeat);
        // Unparsable times come back invalid, and occurrenceAt then returns the entry's own times.
        e.start = parseScheduleTime(f.start, false);
        e.end = parseScheduleTime(f.end, true);
        pass.entries.append(e);
    }
    return pass;
}

Occurrence occurrenceAt(const ExtractedEntry& entry, const LocalTime& now) {
    Occurrence first{entry.start, entry.end};
    if (entry.repeat.mode == RepeatMode::Once || !entry.start.isValid() || !entry.end.isValid() ||
        !now.isValid())
        return first;
    const qint64 span = entry.start.secsTo(entry.end);
    if (span <= 0)
        return first;
    // Repetitions that may still be running began at most this many days ago.
    const qint64 daysBack = span / 86400 + 1;
    for (qint64 back = 0; back <= daysBack; ++back) {
        const QDate day = now.date().addDays(-back);
        if (entry.repeat.mode == RepeatMode::Weekly &&
            !entry.repeat.days.test(size_t(weekdayIndex(day))))
            continue;
        const LocalTime start = makeLocalTime(day, entry.start.time());
        // A repetition later today has not begun yet, so the search moves to earlier days.
        if (now < start)
            continue;
        // Starts are compared as full date-times; a candidate before the entry's first start ends
        // the search.
        if (start < entry.start)
            break; // before the entry's first start
        // The most recent begun repetition is returned even when its end has passed: an entry that
        // runs daily from 08:00 for an hour gives today's 08:00 to 09:00 at 10:00.
        return {start, start.addSecs(span)};
    }
    // A weekly entry first saved on a day it does not list waits for one it does.
    if (entry.repeat.mode == RepeatMode::Weekly &&
        !entry.repeat.days.test(size_t(weekdayIndex(entry.start.date()))))
        return {};
    return first;
}

} // namespace scheduler
