#pragma once
// The list window's view of the schedule file: loading it into rows, adding
// or replacing the editor's pending entry, and deleting chosen rows. No
// widgets; the list window shows the rows. Messages go through the
// scheduler's message box. UI thread only.

#include "scheduler/scheduleentry.h"

#include <QList>
#include <QString>

namespace scheduler {

// Lines are read with at most this many characters, their end included.
inline constexpr int kListLineChars = 4498;
// Lines of this many characters or fewer (their end included) are skipped.
inline constexpr int kShortLine = 10;

struct ListRow {
    EntryTexts texts;
    int line = 0; // index of the file line the row came from (lines end at LF)
};

// The rows of a file's bytes, with the list's marker rules: a line makes a
// row only when it holds both " PROG: " and " WND: "; a field whose next
// marker is missing is empty; a field the line does not carry keeps the
// previous line's text.
QList<ListRow> rowsFromFile(const QByteArray& bytes);

class ScheduleList {
public:
    // `folder` holds "schedule.log" and, while deleting, "s1.txt".
    explicit ScheduleList(QString folder);

    QString filePath() const;
    const QList<ListRow>& rows() const { return rows_; }

    // Creates the file when absent and reads it into the rows. False (after
    // "Cannot open the scheduler file %s. Probably there are no scheduled
    // recordings") when it cannot be read; the rows are then empty.
    bool load();

    // The editor's pending entry: a row of the same name (exact) takes its
    // texts and the whole file is rewritten from the rows; otherwise a row is
    // added and the entry's line appended.
    void merge(const EntryTexts& pending);

    // Removes the file lines of the chosen rows (indexes into rows()),
    // copying the others unchanged through "s1.txt", then loads again.
    // False when the file could not be rewritten (nothing is lost then).
    bool removeRows(const QList<int>& chosen);

private:
    bool rewriteFromRows();

    QString folder_;
    QList<ListRow> rows_;
};

// Writes `bytes` to `path` through a temporary file renamed into place.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace scheduler
