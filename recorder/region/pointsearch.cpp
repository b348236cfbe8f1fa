/*
 * Builds the window table for a screen point and picks a window from it. pointRows walks the
 * top-level windows in stacking order and turns each eligible one into a row: the window itself,
 * then those of its descendants whose rectangles contain the point. pickAtPoint scans the rows in
 * the same order and returns, from the first row that yields one, the entry whose top-left corner
 * lies closest to the point. Hover and drop differ both in which windows enter a row and in how
 * distance is measured.
 */
#include "recorder/region/pointsearch.h"

#include <cstdlib>

namespace recorder {
namespace {

// Edge pixels do not count, so a top-level window must truly enclose the point.
bool strictlyInside(const ScreenRect& r, const QPoint& p) {
    return r.left < p.x() && p.x() < r.right && r.top < p.y() && p.y() < r.bottom;
}

// Descendants are tested with their borders included, so a child whose edge lies on the point
// still enters the row.
bool insideWithBorders(const ScreenRect& r, const QPoint& p) {
    return r.left <= p.x() && p.x() <= r.right && r.top <= p.y() && p.y() <= r.bottom;
}

bool suitableTitle(const QString& title) {
    return !title.contains(QLatin1String("Tarvo")) &&
           !title.contains(QLatin1String("Pellora Video"));
}

} // namespace

QVector<PointRow> pointRows(const QVector<WindowFacts>& zOrderTopFirst,
                            const std::function<QVector<WindowFacts>(WindowHandle)>& descendants,
                            const QPoint& p, PointSearch kind, WindowHandle target) {
    QVector<PointRow> rows;
    for (const WindowFacts& w : zOrderTopFirst) {
        // Once kPointRows rows are filled, later windows are left out.
        if (rows.size() >= kPointRows)
            break;
        // Windows that are not visible, are minimised, have an excluded title or are the drag
        // target never get a row.
        if (!w.visible || w.minimized || !suitableTitle(w.title) || w.id == target)
            continue;
        const bool holds = strictlyInside(w.rect, p);
        PointRow row;
        // A hover row needs a top-level window that holds the point. An untitled one becomes a row
        // holding only itself, without its descendants.
        if (kind == PointSearch::Hover) {
            if (!holds)
                continue;
            row.top = w.id;
            row.entries.append(w);
            if (w.title.isEmpty()) {
                rows.append(row);
                continue;
            }
        } else {
            // Drop skips untitled windows but keeps titled ones that miss the point. Their row.top
            // stays 0, so descendants alone can fill the row.
            if (w.title.isEmpty())
                continue;
            if (holds) {
                row.top = w.id;
                row.entries.append(w);
            }
        }
        if (descendants) {
            for (const WindowFacts& d : descendants(w.id)) {
                if (row.entries.size() >= kPointRowEntries)
                    break;
                if (d.id != target && insideWithBorders(d.rect, p))
                    row.entries.append(d);
            }
        }
        // A drop row may end up with no entries; pickAtPoint passes over such rows.
        rows.append(row);
    }
    return rows;
}

std::optional<PointPick> pickAtPoint(const QVector<PointRow>& rows, const QPoint& p,
                                     PointSearch kind) {
    const bool hover = kind == PointSearch::Hover;
    for (const PointRow& row : rows) {
        // Starting bounds: hover ignores corners 1000 or more pixels away on an axis, drop ignores
        // those 10000 or more away.
        int bestX = hover ? 1000 : 10000;
        int bestY = bestX;
        const WindowFacts* best = nullptr;
        for (const WindowFacts& e : row.entries) {
            int dx = p.x() - e.rect.left;
            int dy = p.y() - e.rect.top;
            if (hover) {
                // Hover only accepts a corner at or to the upper left of the point, while drop
                // measures absolute distance. Example: point (300,200) and entry left 320, so dx
                // is -20; hover skips the entry, drop takes dx 20.
                if (dx < 0 || dy < 0)
                    continue;
            } else {
                dx = std::abs(dx);
                dy = std::abs(dy);
            }
            // Both axes must improve at once. An entry nearer on x but farther on y keeps the
            // earlier winner.
            if (dx < bestX && dy < bestY) {
                bestX = dx;
                bestY = dy;
                best = &e;
            }
        }
        if (best)
            return PointPick{*best, row.top};
    }
    return std::nullopt;
}

} // namespace recorder
