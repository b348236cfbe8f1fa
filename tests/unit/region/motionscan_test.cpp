// The comparison of two screen copies: edges of a moving area and the rules
// that refuse a candidate.

#include "recorder/region/motionscan.h"
#include "tests/unit/region/syntheticscreen.h"

#include <gtest/gtest.h>

using namespace recorder;
using regiontest::SyntheticScreen;

namespace {

// Both results are kept in one heap object returned by scan(), so each test reads the edges beside
// the tables they came from.
struct Scanned {
    ScanTables tables;
    PassEdges edges;
};

// Scans two copies of `screen` and analyses them.
std::unique_ptr<Scanned> scan(SyntheticScreen& screen) {
    ScreenFrame a;
    ScreenFrame b;
    regiontest::framePair(screen, a, b);
    auto s = std::make_unique<Scanned>();
    // Both scans write into these tables, so they start cleared; analysePass then reads them.
    s->tables.clear();
    // The flag is never set, so each scan is expected to finish and return true.
    std::atomic<bool> cancel{false};
    EXPECT_TRUE(forwardScan(a, b, s->tables, cancel));
    EXPECT_TRUE(reverseScan(a, b, s->tables, cancel));
    // analysePass is given the full screen height, from which the top edge is counted.
    s->edges = analysePass(s->tables, screen.height);
    return s;
}

} // namespace

// Hue is in degrees and saturation is (max - min) / max in whole percent, with the fraction
// dropped. For 10, 20, 30 that gives 20 / 30 = 66.7, expected 66, and hue 210. Any grey, where max
// equals min, gives 0 and 0. The input 255, 254, 254 gives 0.4, so 0.
TEST(MotionScan, HueAndSaturation) {
    struct Case {
        int r, g, b, hue, saturation;
    } cases[] = {
        {0, 0, 0, 0, 0},         {255, 255, 255, 0, 0},  {128, 128, 128, 0, 0},
        {255, 0, 0, 0, 100},     {0, 255, 0, 120, 100},  {0, 0, 255, 240, 100},
        {255, 0, 255, 300, 100}, {200, 100, 100, 0, 50}, {100, 99, 99, 0, 1},
        {255, 254, 254, 0, 0},   {10, 20, 30, 210, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        const HueSaturation hs = hueSaturation(c.r, c.g, c.b);
        EXPECT_EQ(hs.hue, c.hue);
        EXPECT_EQ(hs.saturation, c.saturation);
    }
}

// For a 640 by 360 area, rightVotes counts one vote per changed line (360) and diff one per
// changed pixel (640 * 360 = 230400). Left and right come back SM_CXEDGE inside the area.
TEST(MotionScan, MovingVideoGivesItsEdges) {
    SyntheticScreen screen;
    const ScreenRect video{400, 250, 1040, 610}; // 640 x 360
    screen.moving = {video};
    const auto s = scan(screen);
    EXPECT_EQ(s->edges.left, video.left + SM_CXEDGE);
    EXPECT_EQ(s->edges.right, video.right - SM_CXEDGE);
    // Counted from the top of the area: H minus the highest changed line
    // (from the bottom), H minus the lowest.
    EXPECT_EQ(s->edges.top, video.top + 1);
    EXPECT_EQ(s->edges.bottomLine, video.bottom);
    EXPECT_EQ(s->edges.rightVotes, 360);
    EXPECT_EQ(s->tables.diff, 640 * 360);
    EXPECT_FALSE(acceptPass(s->edges, 0)) << "the first analysed pass is never accepted";
    // A later pass with the same edges is accepted.
    EXPECT_TRUE(acceptPass(s->edges, 1));
}

// Changes of 60 by 16 and 40 by 10 pixels elsewhere leave all four edges on the video.
TEST(MotionScan, SmallChangesBesideTheVideoDoNotMoveItsEdges) {
    SyntheticScreen screen;
    const ScreenRect video{300, 200, 940, 560};
    screen.moving = {video, {1200, 300, 1260, 316}, {100, 400, 140, 410}};
    const auto s = scan(screen);
    EXPECT_EQ(s->edges.left, video.left + SM_CXEDGE);
    EXPECT_EQ(s->edges.right, video.right - SM_CXEDGE);
    EXPECT_EQ(s->edges.top, video.top + 1);
    EXPECT_EQ(s->edges.bottomLine, video.bottom);
    EXPECT_TRUE(acceptPass(s->edges, 1));
}

// The gap between left and right must be over 300, the lines over 101, and the height may exceed
// the width by at most 100. The case names count from the found edges, not from the painted
// rectangle. Pass 5 keeps the first-pass rule out of the verdict.
TEST(MotionScan, CandidatesTheRulesRefuse) {
    struct Case {
        const char* what;
        ScreenRect video;
        bool accepted;
    } cases[] = {
        {"edges 300 apart", {100, 100, 404, 400}, false},
        {"edges 301 apart", {100, 100, 405, 400}, true},
        {"101 lines, 100 between the edges", {100, 100, 500, 201}, false},
        {"102 lines", {100, 100, 500, 202}, true},
        {"taller than wide by 100", {100, 100, 500, 597}, true},
        {"taller than wide by 101", {100, 100, 500, 598}, false},
        {"a small clock", {1500, 40, 1600, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyntheticScreen screen;
        screen.moving = {c.video};
        const auto s = scan(screen);
        // The failure message prints the edges and votes behind a wrong verdict.
        EXPECT_EQ(acceptPass(s->edges, 5), c.accepted)
            << s->edges.left << "," << s->edges.top << "," << s->edges.right << ","
            << s->edges.bottomLine << " votes " << s->edges.rightVotes;
    }
}

// Rows 1078 and 1079, the two bottom lines of a 1080-line screen, are never compared, so motion
// there leaves diff 0 and no top or bottom.
TEST(MotionScan, LinesThatNeverCount) {
    {
        SCOPED_TRACE("motion only in the two bottom lines");
        SyntheticScreen screen;
        screen.moving = {{100, 1078, 1500, 1080}};
        const auto s = scan(screen);
        EXPECT_EQ(s->tables.diff, 0);
        EXPECT_EQ(s->edges.top, 0);
        EXPECT_EQ(s->edges.bottomLine, 0);
    }
    {
        SCOPED_TRACE("the line above them counts");
        SyntheticScreen screen;
        // Row 1077 alone is compared, giving 1500 - 100 = 1400 changed pixels.
        screen.moving = {{100, 1077, 1500, 1078}};
        EXPECT_EQ(scan(screen)->tables.diff, 1400);
    }
    {
        SCOPED_TRACE("motion only in the top menu-height lines");
        SyntheticScreen screen;
        // Motion within the top SM_CYMENU + 1 lines is counted in diff but casts no right votes.
        // Right therefore stays at 0 - SM_CXEDGE and the pass is refused.
        screen.moving = {{100, 0, 1500, SM_CYMENU + 1}};
        const auto s = scan(screen);
        EXPECT_GT(s->tables.diff, 0);
        EXPECT_EQ(s->edges.rightVotes, 0);
        EXPECT_EQ(s->edges.right, -SM_CXEDGE);
        EXPECT_FALSE(acceptPass(s->edges, 1));
    }
    {
        SCOPED_TRACE("a change starting in column 0 gives no left edge");
        SyntheticScreen screen;
        // A change starting at column 0 leaves left at SM_CXEDGE, the same value a screen with no
        // left vote gives, while right is still found.
        screen.moving = {{0, 300, 700, 700}};
        const auto s = scan(screen);
        EXPECT_EQ(s->edges.left, SM_CXEDGE);
        EXPECT_EQ(s->edges.right, 700 - SM_CXEDGE);
    }
}

// The forward scan's width table stays all zero when no grey pixel follows a change, yet the
// reverse scan still finds the right edge.
TEST(MotionScan, RightEdgeNeedsAGreyPixelAfterTheChange) {
    SyntheticScreen screen;
    screen.background = 0x2060C0; // blue: no grey pixel anywhere
    screen.moving = {{400, 250, 1040, 610}};
    const auto s = scan(screen);
    for (int r = 0; r < screen.height; ++r)
        ASSERT_EQ(s->tables.width[std::size_t(r)], 0) << r;
    EXPECT_EQ(s->edges.left, SM_CXEDGE) << "no line is wide enough to vote";
    EXPECT_EQ(s->edges.right, 1040 - SM_CXEDGE) << "the reverse scan needs no grey";
}

TEST(MotionScan, CancelStopsBothScans) {
    SyntheticScreen screen;
    screen.moving = {{400, 250, 1040, 610}};
    ScreenFrame a;
    ScreenFrame b;
    regiontest::framePair(screen, a, b);
    ScanTables t;
    t.clear();
    // With cancel already set, both scans return false and no difference is counted.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(forwardScan(a, b, t, cancel));
    EXPECT_FALSE(reverseScan(a, b, t, cancel));
    EXPECT_EQ(t.diff, 0);
}
