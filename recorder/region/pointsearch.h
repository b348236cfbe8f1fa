#pragma once
// The point searches of the drag target: which window lies under a screen
// point, preferring the window whose top-left corner is nearest the point.
// Candidates are gathered in a window table (a row per top-level window: the
// window and those of its descendants that hold the point); the rows are
// then visited in stacking order. Pure functions.

#include "recorder/region/windowrules.h"

#include <QPoint>
#include <QVector>

#include <functional>
#include <optional>

namespace recorder {

inline constexpr int kPointRows = 100;       // rows of the window table
inline constexpr int kPointRowEntries = 100; // entries of one row

struct PointRow {
    WindowHandle top = 0; // the row's top-level window when it holds the point
    QVector<WindowFacts> entries;
};

// Hover (while dragging) or drop (at the release).
enum class PointSearch { Hover, Drop };

// Fills the window table for `p`. `descendants` lists a window's descendants;
// `target` (the drag target itself) is never entered. Rows and entries past
// the table's size are left out.
QVector<PointRow> pointRows(const QVector<WindowFacts>& zOrderTopFirst,
                            const std::function<QVector<WindowFacts>(WindowHandle)>& descendants,
                            const QPoint& p, PointSearch kind, WindowHandle target);

struct PointPick {
    WindowFacts window;
    WindowHandle rowTop = 0;
};

// The winner: in the first row that has one, the entry whose top-left corner
// is nearer `p` on both axes than every earlier entry of that row.
std::optional<PointPick> pickAtPoint(const QVector<PointRow>& rows, const QPoint& p,
                                     PointSearch kind);

} // namespace recorder
