// Where the markers go.

#include "recorder/region/markgeometry.h"

#include <gtest/gtest.h>

using namespace recorder;

// Side windows are 4 pixels wide and the top and bottom ones 4 pixels tall, each pulled in 2
// pixels at both ends. For {100, 50, 740, 410} a side starts at y 52 and runs 360 - 4 = 356 lines,
// and the right side starts at 740 - 4 = 736.
TEST(MarkGeometry, EdgeWindows) {
    const auto r = edgeWindowRects({100, 50, 740, 410});
    EXPECT_EQ(r[Side1], QRect(100, 52, 4, 356));
    EXPECT_EQ(r[Side2], QRect(736, 52, 4, 356));
    EXPECT_EQ(r[Top1], QRect(102, 50, 636, 4));
    EXPECT_EQ(r[Top2], QRect(102, 406, 636, 4));
    // A 3 by 2 rectangle cannot hold the 4-pixel pattern. The expected side height of 2 and top
    // width of 1 stay positive instead of following the pattern to 2 - 4 and 3 - 4.
    const auto tiny = edgeWindowRects({10, 10, 13, 12}); // narrower and lower than 4
    EXPECT_EQ(tiny[Side1].height(), 2);
    EXPECT_EQ(tiny[Top1].width(), 1);
}

// The left marker sits 14 pixels up and left of the mark's top-left corner, held at 0 on each
// axis: 100 - 14 = 86, while 10 - 14 becomes 0. The right marker sits on the bottom-right corner,
// and for a mark filling the desktop it is pulled in by 14, to 1906, 1066.
TEST(MarkGeometry, MarkerPlacesAfterADrop) {
    const ScreenRect desktop{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        ScreenRect mark;
        QPoint left, right;
    } cases[] = {
        {"room on every side", {100, 100, 740, 460}, {86, 86}, {740, 460}},
        {"near the top edge", {100, 10, 740, 460}, {100, 0}, {740, 460}},
        {"near the left edge", {5, 100, 740, 460}, {0, 100}, {740, 460}},
        {"in the top-left corner", {0, 0, 740, 460}, {0, 0}, {740, 460}},
        {"the whole screen", {0, 0, 1920, 1080}, {0, 0}, {1906, 1066}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarkerPlaces p = markerPlaces(c.mark, desktop);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.right, c.right);
    }
}

// The left marker's move is refused once its far edge, 14 pixels past the point, reaches 10 short
// of the mark's right or bottom: 1216 + 14 = 1230 = 1240 - 10, and 636 + 14 = 650 = 660 - 10. A
// third argument of 1 lets the same kind of point through.
TEST(MarkGeometry, CornerMarkerDistanceAndFullscreen) {
    const ScreenRect mark{600, 300, 1240, 660};
    EXPECT_FALSE(leftMarkerMoveRefused({1200, 600}, mark, 0)); // right 1214 < 1230
    EXPECT_TRUE(leftMarkerMoveRefused({1216, 600}, mark, 0));  // right 1230
    EXPECT_TRUE(leftMarkerMoveRefused({1000, 636}, mark, 0));  // bottom 650
    EXPECT_FALSE(leftMarkerMoveRefused({1216, 636}, mark, 1)) << "a picked window's rectangle";
    // The right marker must stay at least 10 pixels right of the mark's left edge, so 610 passes
    // and 609 is refused.
    EXPECT_FALSE(rightMarkerMoveRefused({610, 310}, mark, 0));
    EXPECT_TRUE(rightMarkerMoveRefused({609, 400}, mark, 0));
    // Here the point lies left of left + 10 yet passes, the case the message names.
    EXPECT_FALSE(rightMarkerMoveRefused({5, 5}, {5, 5, 100, 100}, 0))
        << "the other corner within 10";

    const ScreenRect primary{0, 0, 1920, 1080};
    const ScreenRect second{1920, 0, 3200, 1024};
    // A release within 5 pixels of every edge of monitor 1 keeps fullscreen 1, while 11 pixels in
    // from the left edge drops it to 0.
    EXPECT_EQ(fullscreenAfterRelease(1, {5, 5, 1915, 1075}, primary, second), 1);
    EXPECT_EQ(fullscreenAfterRelease(1, {11, 0, 1920, 1080}, primary, second), 0);
    // On the second monitor, whose bottom is 1024, a bottom of 1013 is 11 short and ends
    // fullscreen. A state of 0 stays 0.
    EXPECT_EQ(fullscreenAfterRelease(2, {1920, 0, 3200, 1013}, primary, second), 0);
    EXPECT_EQ(fullscreenAfterRelease(0, {100, 100, 200, 200}, primary, second), 0);
}

// With a gap of 8, the 333 by 198 panel at 1557, 782 moves above a recorded rectangle starting at
// y 700, to 700 - 8 - 198 = 494. When the rectangle reaches the screen's bottom and leaves only 20
// pixels on its right, the panel goes left of it instead, to 1400 - 8 - 333 = 1059. A second
// monitor takes it to 1920 + 8 = 1928.
TEST(MarkGeometry, WindowsStepAsideFromTheRecordedRectangle) {
    const QRect screen(0, 0, 1920, 1080);
    const QRect panel(1557, 782, 333, 198);
    struct Case {
        const char* what;
        QRect frame;
        QRect recorded;
        QVector<QRect> monitors;
        std::optional<QPoint> expected;
    } cases[] = {
        {"already clear: stays", panel, {100, 100, 640, 360}, {screen}, QPoint(1557, 782)},
        {"covered: the nearest side with room (above)",
         panel,
         {1400, 700, 500, 340},
         {screen},
         QPoint(1557, 700 - 8 - 198)},
        {"covered from top to bottom: to the left",
         panel,
         {1400, 200, 500, 880},
         {screen},
         QPoint(1400 - 8 - 333, 782)},
        {"whole screen recorded: no room", panel, screen, {screen}, std::nullopt},
        {"whole first monitor recorded: onto the second",
         panel,
         screen,
         {screen, {1920, 0, 1280, 1024}},
         QPoint(1928, 782)},
        {"too big for every place",
         {0, 0, 1900, 1000},
         {500, 400, 200, 200},
         {screen},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QPoint> at = placeAside(c.frame, c.recorded, c.monitors, 8);
        // Asserted first so that *c.expected is dereferenced only when a place was expected.
        ASSERT_EQ(at.has_value(), c.expected.has_value());
        if (at) {
            EXPECT_EQ(*at, *c.expected);
            // Whatever the exact position, the moved frame must not overlap the recorded
            // rectangle.
            EXPECT_FALSE(QRect(*at, c.frame.size()).intersects(c.recorded));
        }
    }
}
