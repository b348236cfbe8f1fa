#pragma once
// One saved recording as the list shows it, the rules for which files are
// listed, the texts of the size and time columns and the column order.
// Plain logic, any thread.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace recorder {

struct RecordingEntry {
    QString name;       // file name as found
    QString extension;  // text after the last "." (case kept); empty without one
    std::uint64_t size; // bytes
    QDateTime modified; // last write, local time
};

// The columns of the list, left to right.
enum RecordingColumn {
    ColumnFileName = 0,
    ColumnType = 1,
    ColumnSize = 2,
    ColumnModified = 3,
    ColumnDvdSize = 4,
    RecordingColumnCount = 5,
};

// Text after the last "." of `name`; a dot at the first character does not
// count. Empty when there is no such dot.
QString entryExtension(const QString& name);

// Whether a name is listed: its extension, lower-cased, holds "wmv", "mpg",
// "mpeg", "avi" or "mp4".
bool isListedRecordingName(const QString& name);

// "Size (MB)": bytes / 1024 / 1024 with three decimals ("1.500").
QString sizeText(std::uint64_t bytes);

// "Modified": "Mar/05 14:07" (month, day, hour, minute; no year) of a local time.
QString modifiedText(const QDateTime& local);

// Sort order of a column: < 0 when `a` goes first, > 0 when `b` does, 0 when
// they are equal. Names and types ignore case; sizes ascend; times go
// newest first; the DVD size column holds nothing and orders nothing.
int compareEntries(const RecordingEntry& a, const RecordingEntry& b, int column);

// The recordings of `folder` in the order the folder gives them; false when
// the folder cannot be listed.
bool listRecordingFolder(const QString& folder, std::vector<RecordingEntry>& out);

} // namespace recorder
