#pragma once
// The engine's reading of the schedule file: the whole file is copied when
// the scheduler is enabled, the entries are extracted from that copy with the
// engine's marker rules, and every pass sets them against the clock. Pure
// functions of the bytes, so any thread may use them on its own copy.

#include "scheduler/scheduleentry.h"

#include <QList>
#include <QString>

namespace scheduler {

// The engine considers at most this many lines; one started flag per line.
// Far more than anyone keeps by hand: every entry the list shows is started
// (a bound of 200 once left the entries after it silently unstarted).
inline constexpr int kMaxScheduleLines = 10000;
// A file of this many bytes or fewer holds no entry.
inline constexpr int kEmptyFileBytes = 9;

// Reads the file copy. On failure shows "Cannot open scheduler file %s.
// Cannot continue" or "There are no scheduled recordings" and returns false.
bool readScheduleFileCopy(const QString& path, QByteArray& copy);

// One entry as a pass sees it.
struct ExtractedEntry {
    int line = 0; // index among the file's lines (below kMaxScheduleLines)
    EntryTexts texts;
    Repeat repeat;
    LocalTime start; // invalid when its text does not parse
    LocalTime end;
};

struct PassEntries {
    QList<ExtractedEntry> entries;
    // A repeat field had no " PROG: " after it: the scheduler stops after
    // the pass with "Error reading scheduler file".
    bool bad = false;
};

// Lines are the texts between line feeds (a last text without one is not a
// line); the window text ends at its first carriage return; a field whose
// next marker is missing ends the pass there; a line is evaluated once it or
// an earlier line held both " PROG: " and " WND: ".
PassEntries extractEntries(const QByteArray& copy);

// The start and end of the occurrence of `entry` that concerns `now`. A once
// entry keeps its times. A daily entry (a weekly one: on its days only)
// repeats its span from its first start on: the result is the latest
// repetition that has begun by `now`, or the first start while that lies
// ahead. The span is kept whole, so an entry whose end falls on the next day
// starts every night. A weekly entry never runs on a day it does not list
// (the result is then invalid).
struct Occurrence {
    LocalTime start;
    LocalTime end;
};
Occurrence occurrenceAt(const ExtractedEntry& entry, const LocalTime& now);

} // namespace scheduler
