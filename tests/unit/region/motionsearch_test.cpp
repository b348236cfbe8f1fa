// The search worker on a synthetic screen: passes, low motion, the fallback
// rectangle, cancelling, copy errors and scaling.

#include "recorder/region/motionsearch.h"
#include "recorder/region/searchstate.h"
#include "tests/unit/region/syntheticscreen.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

using namespace recorder;
using regiontest::SyntheticScreen;

namespace {

// The screen and everything the worker reaches, recorded.
class FakeDesktop : public MotionSearchEnvironment {
public:
    SyntheticScreen screen;
    ScreenRect workArea{0, 0, 1920, 1080};
    int failAtCapture = 0; // the n-th copy fails with kCaptureCopyFailed (0: never)
    // Called on each copy with the 1-based count of copies so far, before the failure check, so a
    // test can act at a chosen copy.
    std::function<void(int)> onCapture;

    // Every area asked for is recorded, including one whose copy fails.
    QVector<ScreenRect> captured;
    QVector<int> sleeps;
    QStringList warnings;
    QVector<qint64> reports;

    // The monitor setting is ignored, so every search looks at workArea.
    ScreenRect searchArea(int monitorSetting) override {
        (void)monitorSetting;
        return workArea;
    }
    int capture(const ScreenRect& area, ScreenFrame& frame) override {
        captured.append(area);
        if (onCapture)
            onCapture(int(captured.size()));
        // The count is taken after appending, so 3 fails the third copy and 0 never matches.
        if (failAtCapture == captured.size())
            return kCaptureCopyFailed;
        // The worker must hand over a frame already sized to the requested area.
        EXPECT_EQ(frame.width, area.width());
        EXPECT_EQ(frame.height, area.height());
        // Each paint advances the seed, so the moving areas differ between any two copies.
        screen.paint(area, frame);
        return kCaptureOk;
    }
    void sleep(int milliseconds) override { sleeps.append(milliseconds); }
    void warn(const QString& text) override { warnings.append(text); }
    void report(qint64 code) override { reports.append(code); }
};

class Search : public ::testing::Test {
protected:
    // Resets the cancel flag, the error code and the found rectangle, and sets a 1280 by 720
    // screen and work area. A test may call it again to start a second run.
    void SetUp() override {
        shared.SearchCancel = false;
        shared.errorBitmap = kCaptureOk;
        shared.setFoundRect({});
        desktop.screen.width = 1280;
        desktop.screen.height = 720;
        desktop.workArea = {0, 0, 1280, 720};
    }
    // The search object is returned after run() so tests can read its pass counters.
    MotionSearch run(MotionSearchInputs inputs = {}) {
        MotionSearch search(desktop, shared, inputs);
        search.run();
        return search;
    }
    SearchShared shared;
    FakeDesktop desktop;
};

} // namespace

// The found rectangle is in screen coordinates even though the copied area starts at y 30. For the
// video at 200..840 by 150..510 it is 202, 151, 838, 510.
TEST_F(Search, FindsAVideoOnTheSecondAnalysedPass) {
    desktop.workArea = {0, 30, 1280, 720}; // a bar above the work area
    desktop.screen.moving = {{200, 150, 840, 510}};
    const MotionSearch search = run();
    EXPECT_EQ(desktop.reports, QVector<qint64>{kVideoFound});
    EXPECT_EQ(search.analysedPasses(), 2);
    EXPECT_EQ(shared.foundRect(), (ScreenRect{202, 151, 838, 510}));
    // Pass 0 copies A twice, pass 1 copies A then B; B again after the gap.
    EXPECT_EQ(desktop.captured.size(), 6);
    EXPECT_EQ(desktop.captured.first(), (ScreenRect{0, 30, 1280, 720}));
    // The search ends on its second analysed pass after two waits of 250 ms.
    EXPECT_EQ(desktop.sleeps, (QVector<int>{250, 250}));
    EXPECT_TRUE(desktop.warnings.isEmpty());
}

// With nothing moving, the 20th low-motion pass ends the search with kNoVideo after a last wait of
// 2000 ms, and no pass is analysed.
TEST_F(Search, StillScreenEndsAfterTwentyLowPasses) {
    const MotionSearch search = run();
    EXPECT_EQ(desktop.reports, QVector<qint64>{kNoVideo});
    EXPECT_EQ(search.lowMotionPasses(), 20);
    EXPECT_EQ(search.analysedPasses(), 0);
    EXPECT_EQ(desktop.sleeps.last(), 2000);
    EXPECT_EQ(shared.errorBitmap.load(), kCaptureOk);
}

// A fallback rectangle is reported as found once the fourth low-motion pass is reached.
TEST_F(Search, StillScreenWithAFallbackReportsItOnTheFourthLowPass) {
    MotionSearchInputs in;
    in.fallbackRect = {10, 20, 650, 380};
    const MotionSearch search = run(in);
    EXPECT_EQ(desktop.reports, QVector<qint64>{kVideoFound});
    EXPECT_EQ(search.lowMotionPasses(), 4);
    EXPECT_EQ(shared.foundRect(), in.fallbackRect);

    // SetUp resets the shared state but not desktop.reports, so the second run's report is
    // appended after kVideoFound.
    SetUp();
    in.fallbackRect = {10, 20, 10, 380}; // no width
    run(in);
    EXPECT_EQ(desktop.reports, (QVector<qint64>{kVideoFound, kNoVideo}));
}

// A 200 by 200 change never passes the acceptance rules. The search analyses passes 0 through 100,
// 101 in all, then reports kNoVideo.
TEST_F(Search, SmallMotionIsNeverAcceptedAndEndsAfterPass100) {
    desktop.screen.width = 640;
    desktop.screen.height = 400;
    desktop.workArea = {0, 0, 640, 400};
    desktop.screen.moving = {{100, 100, 300, 300}};
    const MotionSearch search = run();
    EXPECT_EQ(desktop.reports, QVector<qint64>{kNoVideo});
    EXPECT_EQ(search.analysedPasses(), 101);
}

TEST_F(Search, CancelEndsWithinThePass) {
    desktop.screen.moving = {{200, 150, 840, 510}};
    // The fifth copy falls in the second pass. The search still makes that pass's sixth copy, then
    // stops with kNoVideo.
    desktop.onCapture = [this](int n) {
        if (n == 5) // second pass
            shared.SearchCancel = true;
    };
    run();
    EXPECT_EQ(desktop.reports, QVector<qint64>{kNoVideo});
    EXPECT_EQ(desktop.captured.size(), 6);
    EXPECT_TRUE(desktop.warnings.isEmpty());
}

TEST_F(Search, CopyErrorIsShownAndReported) {
    // The third copy fails. The warning carries the error code, errorBitmap keeps
    // kCaptureCopyFailed and the last wait is 1000 ms.
    desktop.failAtCapture = 3;
    run();
    EXPECT_EQ(desktop.reports, QVector<qint64>{kNoVideo});
    EXPECT_EQ(desktop.warnings, QStringList{QStringLiteral("\r\nERROR errorBitmap=4")});
    EXPECT_EQ(shared.errorBitmap.load(), kCaptureCopyFailed);
    EXPECT_EQ(desktop.sleeps.last(), 1000);
}

// The logical 1280 by 720 work area times 1.5 gives the 1920 by 1080 device copy. Device edges are
// divided by 1.5 with the fraction dropped, so the bottom 690 gives 460 and a left edge just past
// 300 gives 201.
TEST_F(Search, ScaledDesktopIsCopiedInDevicePixelsAndReportedInLogicalOnes) {
    desktop.screen.width = 1920;
    desktop.screen.height = 1080;
    desktop.workArea = {0, 0, 1280, 720}; // logical
    desktop.screen.moving = {{300, 150, 1260, 690}};
    MotionSearchInputs in;
    in.scalingActive = true;
    in.widthScale = 1.5f;
    in.heightScale = 1.5f;
    run(in);
    EXPECT_EQ(desktop.captured.first(), (ScreenRect{0, 0, 1920, 1080}));
    ASSERT_EQ(desktop.reports, QVector<qint64>{kVideoFound});
    EXPECT_EQ(shared.foundRect(), (ScreenRect{201, 100, 838, 460}));
}
