#pragma once
// The rows of the recordings list and their selection: what every command of
// the list works on. Plain logic; the window shows these rows and copies the
// user's selection into them before a command runs. UI thread.

#include "recorder/recordings/recordingentry.h"

#include <vector>

namespace recorder {

struct RecordingRow {
    RecordingEntry entry;
    bool selected = false;    // chosen by the user
    bool dropHilited = false; // marked by the automatic DVD start
    bool chosen() const { return selected || dropHilited; }
};

// Adjacent rows, first and last index included.
struct RowRun {
    int first = 0;
    int last = 0;
    bool operator==(const RowRun&) const = default;
};

struct RecordingRows {
    std::vector<RecordingRow> rows;

    // Indexes of the chosen rows, in row order.
    std::vector<int> chosen() const;
    // The selected rows (the automatic DVD start's mark not counted) as
    // runs of adjacent rows, in row order: the window selects a run at once.
    std::vector<RowRun> selectedRuns() const;
    // The first chosen row, or -1.
    int firstChosen() const;
    // Sorts every row by a column (the same order at every call).
    void sortBy(int column);
    // Replaces the rows by the recordings of `folder`, newest first; false
    // when the folder cannot be listed (the rows are then empty).
    bool fill(const QString& folder);
};

} // namespace recorder
