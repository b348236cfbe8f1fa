// The drag target's point searches over a synthetic desktop.

#include "recorder/region/pointsearch.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace recorder;

namespace {

// Builds a visible, shown window with the given handle, title and rectangle; tests set minimized
// afterwards where they need it.
WindowFacts win(WindowHandle id, const char* title, ScreenRect r) {
    WindowFacts w;
    w.id = id;
    w.title = QString::fromUtf8(title);
    w.rect = r;
    w.visible = true;
    w.shown = true;
    return w;
}

// Holds the top-level windows in list order and each one's children keyed by parent handle.
struct Desktop {
    QVector<WindowFacts> top;
    QHash<WindowHandle, QVector<WindowFacts>> children;

    // Builds the rows with pointRows, then lets pickAtPoint choose. The default target 99 is the
    // handle the browser desktop gives the drag target itself.
    std::optional<PointPick> pick(QPoint p, PointSearch kind, WindowHandle target = 99) const {
        const auto rows = pointRows(
            top, [this](WindowHandle w) { return children.value(w); }, p, kind, target);
        return pickAtPoint(rows, p, kind);
    }
};

Desktop browserDesktop() {
    Desktop d;
    d.top = {
        win(1, "Tarvo", {0, 0, 1920, 1080}),                 // the panel: never
        win(2, "Notes", {1200, 0, 1900, 500}),               // not under the point
        win(3, "Clip - Mozilla Firefox", {0, 0, 1000, 800}), // the browser
        win(4, "Desktop folder", {0, 0, 1920, 1080}),
    };
    // The page 30 holds the video 31, and the target 99 covers 290..304, so the point 300, 300
    // lies inside it too.
    d.children[3] = {win(30, "", {10, 80, 990, 790}), win(31, "", {100, 200, 740, 560}),
                     win(99, "", {290, 290, 304, 304})}; // the target itself
    return d;
}

} // namespace

// The innermost window holding the point wins, and rowTop names its top-level window. The point
// 300, 300 is inside 3, 30 and 31, giving 31. The point 500, 40 is above the page's top of 80,
// giving the browser itself. Points outside the browser fall to the desktop folder 4, and the
// panel 1 never wins.
TEST(PointSearch, HoverAndDropPickTheInnermostWindow) {
    const Desktop d = browserDesktop();
    struct Case {
        const char* what;
        QPoint p;
        PointSearch kind;
        WindowHandle winner; // 0: none
        WindowHandle rowTop;
    } cases[] = {
        {"hover over the video", {300, 300}, PointSearch::Hover, 31, 3},
        {"drop on the video", {300, 300}, PointSearch::Drop, 31, 3},
        {"hover over the page, left of the video", {50, 300}, PointSearch::Hover, 30, 3},
        {"hover below the browser", {900, 900}, PointSearch::Hover, 4, 4},
        {"drop far from every corner", {1500, 900}, PointSearch::Drop, 4, 4},
        {"hover over the browser's title bar", {500, 40}, PointSearch::Hover, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pick = d.pick(c.p, c.kind);
        ASSERT_TRUE(pick);
        EXPECT_EQ(pick->window.id, c.winner);
        EXPECT_EQ(pick->rowTop, c.rowTop);
    }
    EXPECT_FALSE(d.pick({1500, 900}, PointSearch::Hover))
        << "1000 pixels or more from every corner";
}

TEST(PointSearch, DistancesMustShrinkOnBothAxes) {
    Desktop d;
    d.top = {win(1, "Player", {0, 0, 800, 600})};
    // Nearer on x but farther on y than the window itself: not better.
    d.children[1] = {win(10, "", {250, 0, 800, 600})};
    const auto pick = d.pick({300, 300}, PointSearch::Hover);
    ASSERT_TRUE(pick);
    // The window itself stays the pick.
    EXPECT_EQ(pick->window.id, 1u);

    // A minimised window and one of ours are passed over; nothing else holds the point.
    Desktop none;
    none.top = {win(1, "Pellora Video - Move me! Size me! Click me!", {0, 0, 800, 600}),
                win(2, "Player", {0, 0, 800, 600})};
    none.top[1].minimized = true;
    // With neither window eligible, hover and drop both find nothing.
    EXPECT_FALSE(none.pick({300, 300}, PointSearch::Hover));
    EXPECT_FALSE(none.pick({300, 300}, PointSearch::Drop));
}

// All 150 windows hold 500, 500, yet the rows stop at kPointRows.
TEST(PointSearch, TableLimits) {
    Desktop d;
    for (WindowHandle i = 1; i <= 150; ++i)
        d.top.append(win(i, "W", {int(i), int(i), 2000, 2000}));
    const auto rows = pointRows(d.top, {}, {500, 500}, PointSearch::Hover, 0);
    EXPECT_EQ(rows.size(), kPointRows);
}
