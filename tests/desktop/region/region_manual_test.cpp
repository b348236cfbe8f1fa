// Marking by hand on a real desktop, in this process: the drag target finds
// the window under it, the corner markers go around the region and refuse to
// come closer than 10 pixels.

#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/region/windows/manualmarking.h"
#include "tests/desktop/region/testwindows.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

using namespace recorder;
using regiontest::PlainWindow;
using testsupport::TempWorld;
using testsupport::waitUntil;

namespace {

// Each case starts from a fresh temp world with its settings loaded from disk, a visible 360x120
// window titled "Tarvo" at 40,40 as the panel, a 1920x1080 desktop for the markers, and a
// ManualMarking whose hooks record every status text and the last GetVideo button state.
class ManualMarkingTest : public ::testing::Test {
protected:
    void SetUp() override {
        facts() = StartupFacts{};
        facts().ProgramFolder = world.programFolder();
        // Both calls must report 1, or the cases would run on settings that were never read.
        ASSERT_EQ(settingsStore().locateSettings(), 1);
        ASSERT_EQ(settingsStore().loadSettings(), 1);
        // Starts at 0 so the drag-target case can see the drop switch it to 1.
        settings().AutoWnd = 0;
        panel = std::make_unique<PlainWindow>(QRect(40, 40, 360, 120), QStringLiteral("Tarvo"));
        panel->show();
        ASSERT_FALSE(regiontest::waitForMapped(*panel).isEmpty());
        markers = std::make_unique<RegionMarkers>(RegionMarkers::Hooks{});
        markers->DesktopRect = {0, 0, 1920, 1080};
        ManualMarking::Hooks hooks;
        hooks.panel = panel.get();
        hooks.status = [this](const QString& text) { statuses.append(text); };
        // buttonPressed starts true, so a drop that releases the button shows up as false.
        hooks.getVideoButton = [this](bool pressed) { buttonPressed = pressed; };
        manual = std::make_unique<ManualMarking>(*markers, std::move(hooks));
    }
    void TearDown() override {
        // ManualMarking was built on *markers, so it goes first, in the reverse of construction
        // order.
        manual.reset();
        markers.reset();
        facts() = StartupFacts{};
    }
    // Reads the region from the settings in memory, not from the file.
    ScreenRect saved() const {
        const Settings& s = settings();
        return {s.xTop, s.yTop, s.xBottom, s.yBottom};
    }
    // Builds a left-button event at the widget-local point of `global` and delivers it
    // synchronously, so the widget has reacted when this returns; a release carries NoButton
    // because no button is held afterwards.
    static void mouse(QWidget* w, QEvent::Type type, const QPoint& global) {
        const QPointF local = w->mapFromGlobal(global);
        QMouseEvent e(type, local, local, QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    TempWorld world;
    std::unique_ptr<PlainWindow> panel;
    std::unique_ptr<RegionMarkers> markers;
    std::unique_ptr<ManualMarking> manual;
    QStringList statuses;
    bool buttonPressed = true;
};

} // namespace

TEST_F(ManualMarkingTest, DragTargetTakesTheWindowUnderTheDrop) {
    PlainWindow player(QRect(600, 300, 640, 360), QStringLiteral("Clip player"));
    player.show();
    ASSERT_FALSE(regiontest::waitForMapped(player).isEmpty());
    platform::X11Desktop desktop;
    // The expected region is the player's frame as the X11 desktop reports it, which may differ
    // from the 600,300 client rectangle.
    const ScreenRect frame =
        ScreenRect::fromQRect(desktop.describe(platform::XWindow(player.winId())).frame);

    // (100,100) lies inside the panel's 40..400 by 40..160 area, so the drag begins on the panel.
    manual->toggleDragTarget(QPoint(100, 100)); // pressed on the panel
    MarkWindow2* target = manual->dragTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(manual->hint(), nullptr);
    EXPECT_EQ(manual->hint()->text(), MarkInfoDlg::dragTargetHint());
    EXPECT_TRUE(target->dragging()) << "the drag starts at once";

    // (900,500) lies inside the player's 600..1240 by 300..660 area.
    const QPoint over(900, 500);
    target->dragTo(over);
    EXPECT_EQ(statuses.last(), QStringLiteral("900,500"));
    EXPECT_TRUE(waitUntil([&] { return manual->hint() == nullptr; }, 2000))
        << "the hint goes once the target leaves the panel";
    manual->hoverAt(over);
    EXPECT_EQ(markers->MarkRect, frame);
    EXPECT_EQ(markers->edgeWindows().size(), 4) << "the hovered window is outlined";

    // The release stores the frame, turns AutoWnd on, releases the GetVideo button and reports the
    // four edges as the status.
    target->releaseAt(over);
    EXPECT_EQ(saved(), frame);
    EXPECT_EQ(settings().AutoWnd, 1);
    EXPECT_FALSE(buttonPressed);
    EXPECT_EQ(statuses.last(), QStringLiteral("%1,%2,%3,%4")
                                   .arg(frame.left)
                                   .arg(frame.top)
                                   .arg(frame.right)
                                   .arg(frame.bottom));
    ASSERT_TRUE(
        waitUntil([&] { return manual->leftMarker() && manual->leftMarker()->isVisible(); }, 2000));
    // The left marker sits 14 pixels up and left of the top-left corner (left 600 gives 586); the
    // right marker's position is the bottom-right corner itself.
    EXPECT_EQ(manual->leftMarker()->pos(), QPoint(frame.left - 14, frame.top - 14));
    EXPECT_EQ(manual->rightMarker()->pos(), QPoint(frame.right, frame.bottom));
    EXPECT_TRUE(waitUntil([&] { return manual->dragTarget() == nullptr; }, 2000));
}

TEST_F(ManualMarkingTest, DroppedBackOnThePanelChangesNothing) {
    const ScreenRect before = saved();
    manual->toggleDragTarget(QPoint(100, 100));
    MarkWindow2* target = manual->dragTarget();
    ASSERT_NE(target, nullptr);
    target->dragTo(QPoint(900, 600));
    // The drag leaves the panel and comes back to (120,100), which is inside it, before the
    // release.
    target->dragTo(QPoint(120, 100));
    target->releaseAt(QPoint(120, 100));
    EXPECT_TRUE(waitUntil([&] { return manual->dragTarget() == nullptr; }, 2000));
    EXPECT_FALSE(manual->manualMode());
    EXPECT_EQ(saved(), before);
}

TEST_F(ManualMarkingTest, CornerMarkersKeepTheirDistance) {
    Settings& s = settings();
    s.xTop = 600;
    s.yTop = 300;
    s.xBottom = 1240;
    s.yBottom = 660;
    // Starts hidden so the test can see cornerToggle show the region.
    markers->FrameHidden = true;
    manual->cornerToggle();
    RightDlg* right = manual->rightMarker();
    LeftDlg* left = manual->leftMarker();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->pos(), QPoint(586, 286));
    EXPECT_EQ(right->pos(), QPoint(1240, 660));
    EXPECT_EQ(markers->MarkRect, (ScreenRect{600, 300, 1240, 660}));
    EXPECT_FALSE(markers->FrameHidden);

    // The red marker dragged to within 10 pixels of the left edge: refused whole.
    mouse(right, QEvent::MouseButtonPress, QPoint(1245, 665));
    // An x of 610 is within 10 pixels of the left edge 600, so the whole move is refused, y
    // included.
    mouse(right, QEvent::MouseMove, QPoint(610, 500));
    EXPECT_EQ(right->pos(), QPoint(1240, 660));
    EXPECT_EQ(markers->MarkRect.right, 1240);
    mouse(right, QEvent::MouseMove, QPoint(1005, 605));
    EXPECT_EQ(right->pos(), QPoint(1000, 600));
    mouse(right, QEvent::MouseButtonRelease, QPoint(1005, 605));
    // The status adds the size in brackets: 1000-600 = 400 and 600-300 = 300.
    EXPECT_EQ(saved(), (ScreenRect{600, 300, 1000, 600}));
    EXPECT_EQ(statuses.last(), QStringLiteral("600,300,1000,600 (400,300)"));

    // The blue one past the red one's corner: refused.
    mouse(left, QEvent::MouseButtonPress, QPoint(590, 290));
    mouse(left, QEvent::MouseMove, QPoint(990, 400));
    EXPECT_EQ(left->pos(), QPoint(586, 286));
    mouse(left, QEvent::MouseButtonRelease, QPoint(990, 400));

    manual->cornerToggle(); // hides the region and parks the markers on the panel
    EXPECT_TRUE(markers->FrameHidden);
    EXPECT_TRUE(markers->edgeWindows().isEmpty());
    EXPECT_TRUE(panel->frameGeometry().contains(left->pos()));
}
