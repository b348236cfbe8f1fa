// The capture region's windows and window searches on a real desktop, in
// this process: the edge frame, the marker window, the tracker and the
// region-window search.

#include "platform/desktop/x11desktop.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/region/markgeometry.h"
#include "recorder/region/regionstate.h"
#include "recorder/region/searchstate.h"
#include "recorder/region/windows/regionmarkers.h"
#include "recorder/region/windows/regionpanel.h"
#include "recorder/region/windows/windowfinder.h"
#include "tests/desktop/region/testwindows.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QRandomGenerator>

#include <mutex>

using namespace recorder;
using regiontest::PlainWindow;
using testsupport::TempWorld;
using testsupport::waitUntil;

namespace {

// Reads the value after `key` from the settings file on disk rather than from memory, so cases can
// tell a written value from one that was only changed in memory; -1 when the key is missing.
int savedValue(const char* key) {
    const QByteArray file = TempWorld::readFile(settingsStore().SettingsPath);
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().toInt();
    return -1;
}

// A world with the recorder's settings loaded, and the markers.
class RegionWindows : public ::testing::Test {
protected:
    // The facts and search state are process-wide, so each case resets them; SearchState is set to
    // idle so no earlier case leaves a search marked as running.
    void SetUp() override {
        facts() = StartupFacts{};
        facts().ProgramFolder = world.programFolder();
        SettingsStore& store = settingsStore();
        ASSERT_EQ(store.locateSettings(), 1);
        ASSERT_EQ(store.loadSettings(), 1);
        markers = std::make_unique<RegionMarkers>(RegionMarkers::Hooks{});
        markers->DesktopRect = {0, 0, 1920, 1080};
        searchShared().SearchState = kSearchIdle;
    }
    void TearDown() override {
        markers.reset();
        facts() = StartupFacts{};
    }

    TempWorld world;
    std::unique_ptr<RegionMarkers> markers;
    platform::X11Desktop desktop;
};

} // namespace

TEST_F(RegionWindows, EdgeFrameSitsWhereTheTableSays) {
    QRandomGenerator* random = QRandomGenerator::global();
    const int left = random->bounded(10, 1200);
    const int top = random->bounded(10, 600);
    // The second mark is smaller than the edge thickness, which tests the absolute-value sizes:
    // 503-500-4 gives a width of 1 and 502-500-4 gives a height of 2.
    const ScreenRect marks[] = {
        {left, top, left + random->bounded(50, 700), top + random->bounded(50, 450)},
        {500, 500, 503, 502}, // smaller than the edges: sizes are |extent - 4|
    };
    for (const ScreenRect& mark : marks) {
        SCOPED_TRACE(testing::Message()
                     << mark.left << "," << mark.top << "," << mark.right << "," << mark.bottom);
        markers->MarkRect = mark;
        markers->showFrame();
        const QVector<EdgeWindow*> edges = markers->edgeWindows();
        ASSERT_EQ(edges.size(), 4);
        // Side1 is a 4-wide strip at the left edge, starting 2 below the top; Top2 is a 4-high
        // strip ending at the bottom, starting 2 right of the left edge.
        const std::array<QRect, 4> expected = edgeWindowRects(mark);
        EXPECT_EQ(expected[Side1],
                  QRect(mark.left, mark.top + 2, 4, std::abs(mark.bottom - mark.top - 4)));
        EXPECT_EQ(expected[Top2],
                  QRect(mark.left + 2, mark.bottom - 4, std::abs(mark.right - mark.left - 4), 4));
        for (EdgeWindow* w : edges) {
            SCOPED_TRACE(w->objectName().toStdString());
            // which() indexes the table, so each window is compared with its own side.
            EXPECT_EQ(regiontest::waitForMapped(*w), expected[std::size_t(w->which())]);
            EXPECT_TRUE(waitUntil(
                [&] { return desktop.describe(platform::XWindow(w->winId())).above; }, 2000))
                << "kept above other windows";
            EXPECT_TRUE(waitUntil([w] { return w->lineDrawn(); }, 1000));
        }
    }
    markers->hideFrame();
    EXPECT_TRUE(markers->edgeWindows().isEmpty());
}

TEST_F(RegionWindows, MarkerWindowMovesSizesAndAccepts) {
    Settings& s = settings();
    // Distinct, unlikely values, so the test can see that frameToggle takes the saved region.
    s.xTop = 1;
    s.yTop = 2;
    s.xBottom = 3;
    s.yBottom = 4;
    const ScreenRect start{310, 200, 950, 560};
    markers->MarkRect = start;
    markers->FrameHidden = true;
    // With the frame hidden, the toggle copies the saved region into MarkRect before opening the
    // window.
    markers->frameToggle(); // opens the marker window on the saved region ...
    EXPECT_EQ(markers->MarkRect, (ScreenRect{1, 2, 3, 4}));
    delete markers->markerWindow();
    markers->MarkRect = start;
    // Called directly, the window opens on MarkRect and leaves the saved region alone.
    markers->openMarkerWindow(); // ... or on MarkRect
    MarkWindow1* w = markers->markerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(searchShared().SearchState.load(), kSearchMarking);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pellora Video - Move me! Size me! Click me!"));
    EXPECT_EQ(regiontest::waitForMapped(*w), start.toQRect());
    EXPECT_EQ(markers->edgeWindows().size(), 4) << "the edge frame shows with it";
    QCoreApplication::processEvents();
    EXPECT_GE(w->moveCount(), 2);
    EXPECT_EQ(markers->MarkRect, start) << "opening does not change the marked rectangle";
    // 300 is the template file's value; opening writes nothing.
    EXPECT_EQ(savedValue("xTop: "), 300) << "nor the settings file (the template's value)";

    // Moving shows the window rectangle shrunk by one pixel.
    w->move(350, 250);
    ASSERT_TRUE(waitUntil(
        [&] {
            return markers->MarkRect == ScreenRect{351, 251, 989, 609};
        },
        3000))
        << markers->MarkRect.left << "," << markers->MarkRect.top;

    // Sizing past the desktop: the saved region is clipped, MarkRect is not.
    w->resize(1700, 500);
    ASSERT_TRUE(waitUntil([&] { return w->windowRect().right == 2050; }, 3000))
        << "right edge " << w->windowRect().right;
    ASSERT_TRUE(waitUntil([&] { return markers->MarkRect.right == 2049; }, 3000));
    EXPECT_EQ(s.xBottom, 1920);
    EXPECT_EQ(s.xTop, 350);
    EXPECT_EQ(markers->MarkRect, (ScreenRect{351, 251, 2049, 749}));

    // Accept stores the whole window rectangle and closes everything.
    w->resize(640, 360);
    ASSERT_TRUE(waitUntil([&] { return w->windowRect().right == 990; }, 3000));
    // The button named "1219" accepts: it writes the full window rectangle 350,250,990,610 to the
    // file, closes the window and frame, and sets the search back to idle.
    w->findChild<QPushButton*>(QStringLiteral("1219"))->click();
    EXPECT_EQ(markers->markerWindow(), nullptr);
    EXPECT_TRUE(markers->FrameHidden);
    EXPECT_TRUE(markers->edgeWindows().isEmpty());
    EXPECT_EQ(searchShared().SearchState.load(), kSearchIdle);
    EXPECT_EQ(savedValue("xTop: "), 350);
    EXPECT_EQ(savedValue("yTop: "), 250);
    EXPECT_EQ(savedValue("xBottom: "), 990);
    EXPECT_EQ(savedValue("yBottom: "), 610);
}

TEST_F(RegionWindows, TrackerPicksTheFocusedWindowByTitle) {
    // The pick callback appends under the mutex, and picked() copies the list under the same lock.
    std::mutex mutex;
    QStringList picks;
    PickedWindowTracker tracker(
        [&](WindowHandle, const QString& title) {
            std::lock_guard lock(mutex);
            picks.append(title);
        },
        [] { return false; });
    const auto picked = [&] {
        std::lock_guard lock(mutex);
        return picks;
    };
    tracker.start();
    // This case expects a window with this title never to be picked.
    PlainWindow excluded(QRect(100, 100, 300, 200), QStringLiteral("Tarvo notes"));
    excluded.show();
    excluded.activateWindow();
    ASSERT_FALSE(regiontest::waitForMapped(excluded).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == excluded.winId(); }, 3000));

    PlainWindow player(QRect(500, 300, 400, 300), QStringLiteral("Clip player 7"));
    player.show();
    ASSERT_FALSE(regiontest::waitForMapped(player).isEmpty());
    player.activateWindow();
    ASSERT_TRUE(
        waitUntil([&] { return picked().contains(QStringLiteral("Clip player 7")); }, 3000));

    // Back and forth: the excluded window is never taken, the player only once.
    excluded.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == excluded.winId(); }, 3000));
    player.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == player.winId(); }, 3000));
    // A predicate that is never true makes this a 400 ms pause, long enough for a second, unwanted
    // pick to appear before the tracker stops.
    waitUntil([] { return false; }, 400);
    tracker.stop();
    EXPECT_EQ(picked(), QStringList{QStringLiteral("Clip player 7")});
}

TEST_F(RegionWindows, RegionWindowSearchNamesTheHolder) {
    // The holder spans 200..1100 by 150..800 and contains the searched region; the smaller window
    // raised above it must not be the answer.
    PlainWindow holder(QRect(200, 150, 900, 650), QStringLiteral("Region holder"));
    holder.show();
    ASSERT_FALSE(regiontest::waitForMapped(holder).isEmpty());
    PlainWindow small(QRect(400, 300, 200, 150), QStringLiteral("Small on top"));
    small.show();
    ASSERT_FALSE(regiontest::waitForMapped(small).isEmpty());
    small.raise();
    const auto found = findRegionWindow({300, 250, 900, 700});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("Region holder"));
    // This region reaches past the holder's edges, so no window holds it and the search returns
    // nothing.
    EXPECT_FALSE(findRegionWindow({100, 100, 1500, 1000}));
}

TEST_F(RegionWindows, DetectionResultOnThePanel) {
    PlainWindow panelWindow(QRect(40, 40, 360, 120), QStringLiteral("Tarvo"));
    QStringList statuses;
    int requestsTaken = 0;
    RegionPanel::PanelAccess access;
    access.window = &panelWindow;
    access.status = [&](const QString& text) { statuses.append(text); };
    access.takeRequests = [&] { ++requestsTaken; };
    RegionPanel panel(access);
    // The panel's screen setup runs before any result is given to it.
    panel.runScreenSetup();
    SearchShared& shared = searchShared();

    struct Case {
        const char* what;
        bool cancel;
        int error;
        const char* status;
    } failures[] = {
        {"cancelled", true, kCaptureOk, "Search canceled..."},
        {"copy error", false, kCaptureCopyFailed, "Error detecting video"},
        {"no motion", false, kCaptureOk,
         "No motion video detected on monitor 1. Play video and try again."},
    };
    // Each failure puts a running search, a cancel flag and a capture error into the shared state;
    // a kNoVideo result must show the case's status and leave the search idle.
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        shared.SearchState = kSearchRunning;
        shared.SearchCancel = c.cancel;
        shared.errorBitmap = c.error;
        panel.onDetectionResult(kNoVideo, kNoVideo);
        EXPECT_EQ(statuses.last(), QLatin1String(c.status));
        EXPECT_EQ(shared.SearchState.load(), kSearchIdle);
    }
    shared.SearchCancel = false;
    shared.errorBitmap = kCaptureOk;

    statuses.clear();
    // Argument pairs that are not result codes change nothing and show no status.
    panel.onDetectionResult(777, 1111); // not a result
    panel.onDetectionResult(5, 5);
    EXPECT_TRUE(statuses.isEmpty());

    // Found: saved, shown with the marker window; a full-screen format turns back to a region.
    Settings& s = settings();
    // Full screen and 30 fps are set so the test can see a found region switch the format back to
    // a region at 25 fps.
    s.Fullscreen = 1;
    s.FrameRate = 30;
    // From a browser title the status shows the address without its scheme and the browser suffix,
    // and BrowserExe is set from the browser name.
    regionState().PickedWindowTitle = QStringLiteral("https://example.org/clip - Google Chrome");
    shared.SearchState = kSearchRunning;
    shared.setFoundRect({402, 301, 1038, 660});
    panel.onDetectionResult(kVideoFound, kVideoFound);
    EXPECT_EQ(statuses.value(0), QStringLiteral("example.org/clip"));
    EXPECT_EQ(regionState().BrowserExe, QStringLiteral("chrome.exe"));
    EXPECT_EQ(savedValue("xTop: "), 402);
    EXPECT_EQ(savedValue("yBottom: "), 660);
    EXPECT_EQ(savedValue("Fullscreen: "), 0);
    EXPECT_FLOAT_EQ(s.FrameRate, 25.0f);
    ASSERT_NE(panel.markers().markerWindow(), nullptr);
    EXPECT_EQ(panel.markers().markerWindow()->windowRect(), (ScreenRect{402, 301, 1038, 660}));
    EXPECT_EQ(shared.SearchState.load(), kSearchMarking);
    EXPECT_FALSE(panel.markers().FrameHidden);

    // Record: the pointer goes down near the bottom edge, the region is
    // stored and the recording is requested.
    recordingState().StartRequest = false;
    recordingState().StopRequest = false;
    ASSERT_FALSE(regiontest::waitForMapped(*panel.markers().markerWindow()).isEmpty());
    // The button named "1218" requests a recording; the panel takes the request at once, the
    // pointer is moved 10 pixels above the desktop's bottom of 1080, the window closes and the
    // search goes idle.
    panel.markers().markerWindow()->findChild<QPushButton*>(QStringLiteral("1218"))->click();
    EXPECT_TRUE(recordingState().StartRequest.load());
    EXPECT_EQ(requestsTaken, 1) << "the panel takes the request at once";
    recordingState().StartRequest = false;
    EXPECT_TRUE(waitUntil([&] { return desktop.pointer().y() == 1070; }, 2000))
        << desktop.pointer().y();
    EXPECT_EQ(panel.markers().markerWindow(), nullptr);
    EXPECT_EQ(shared.SearchState.load(), kSearchIdle);
    EXPECT_EQ(savedValue("xBottom: "), 1038);
}

TEST_F(RegionWindows, RecordedWindowTitle) {
    PlainWindow holder(QRect(200, 150, 900, 650), QStringLiteral("Evening news - Opera"));
    holder.show();
    ASSERT_FALSE(regiontest::waitForMapped(holder).isEmpty());
    holder.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == holder.winId(); }, 3000));
    // The region's centre (600,475) is inside the holder, so its title is returned.
    EXPECT_EQ(recordedWindowTitle({300, 250, 900, 700}, QStringLiteral("picked")),
              QStringLiteral("Evening news - Opera"));
    // The centre (1700,985) is outside every test window; the holder was activated above, so it is
    // also the foreground window.
    EXPECT_EQ(recordedWindowTitle({1500, 900, 1900, 1070}, QStringLiteral("picked")),
              QStringLiteral("Evening news - Opera"))
        << "nothing at the centre: the foreground window";

    std::mutex mutex;
    QString taken;
    bool trackerStopped = false;
    {
        // After 300 ms the capture reports that the tracker stopped and hands over the title; both
        // callbacks write under the mutex, and the wait runs inside the scope before the capture
        // is destroyed.
        RecordedTitleCapture capture(
            {300, 250, 900, 700}, QStringLiteral("picked"),
            [&] {
                std::lock_guard lock(mutex);
                trackerStopped = true;
            },
            [&](const QString& title) {
                std::lock_guard lock(mutex);
                taken = title;
            },
            300);
        EXPECT_TRUE(waitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return !taken.isEmpty();
            },
            3000));
    }
    EXPECT_TRUE(trackerStopped);
    EXPECT_EQ(taken, QStringLiteral("Evening news - Opera"));

    // Cancelled before its time: nothing is taken.
    taken.clear();
    {
        // With a 60 s delay, leaving the scope destroys the capture before its time, so no title
        // arrives.
        RecordedTitleCapture capture(
            {300, 250, 900, 700}, {}, {}, [&](const QString& title) { taken = title; }, 60000);
    }
    EXPECT_TRUE(taken.isEmpty());
}

TEST_F(RegionWindows, RetryTakesTheWindowRectangleAndSearchesAgain) {
    int retries = 0;
    RegionMarkers::Hooks hooks;
    hooks.retrySearch = [&] { ++retries; };
    markers = std::make_unique<RegionMarkers>(std::move(hooks));
    markers->DesktopRect = {0, 0, 1920, 1080};
    markers->MarkRect = {200, 150, 840, 510};
    markers->openMarkerWindow();
    MarkWindow1* w = markers->markerWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(regiontest::waitForMapped(*w).isEmpty());
    const int savedBefore = savedValue("xTop: ");
    // The button named "1220" retries: the hook runs once, the window and frame close, and the
    // marked rectangle goes into the settings in memory while the file keeps its earlier value.
    w->findChild<QPushButton*>(QStringLiteral("1220"))->click();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(markers->markerWindow(), nullptr);
    EXPECT_TRUE(markers->FrameHidden);
    EXPECT_TRUE(markers->edgeWindows().isEmpty());
    EXPECT_EQ(markers->MarkRect, (ScreenRect{200, 150, 840, 510}));
    EXPECT_EQ(settings().xTop, 200);
    EXPECT_EQ(settings().yBottom, 510);
    EXPECT_EQ(savedValue("xTop: "), savedBefore) << "the file is not written";
}
