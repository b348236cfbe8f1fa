/*
 * Keeps the list's rows and answers the window's questions about them: which rows are chosen (the
 * user's selection or the automatic DVD mark), which selected rows form adjacent runs, and which
 * is the first chosen row. fill replaces every row from a folder listing and sorts them newest
 * first. sortBy uses a stable sort, so rows that compare equal keep their relative order from one
 * sort to the next.
 */
#include "recorder/recordings/recordingrows.h"

#include <algorithm>

namespace recorder {

std::vector<int> RecordingRows::chosen() const {
    std::vector<int> out;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].chosen())
            out.push_back(i);
    return out;
}

std::vector<RowRun> RecordingRows::selectedRuns() const {
    std::vector<RowRun> runs;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!rows[size_t(i)].selected)
            continue;
        // A selected row right after the last run extends that run; selected rows 2, 3 and 5 give
        // the runs {2,3} and {5,5}.
        if (!runs.empty() && runs.back().last == i - 1)
            runs.back().last = i;
        else
            runs.push_back(RowRun{i, i});
    }
    return runs;
}

int RecordingRows::firstChosen() const {
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].chosen())
            return i;
    return -1;
}

void RecordingRows::sortBy(int column) {
    std::stable_sort(rows.begin(), rows.end(),
                     [column](const RecordingRow& a, const RecordingRow& b) {
                         return compareEntries(a.entry, b.entry, column) < 0;
                     });
}

bool RecordingRows::fill(const QString& folder) {
    rows.clear();
    std::vector<RecordingEntry> entries;
    if (!listRecordingFolder(folder, entries))
        return false;
    for (RecordingEntry& e : entries)
        rows.push_back(RecordingRow{std::move(e), false, false});
    sortBy(ColumnModified);
    return true;
}

} // namespace recorder
