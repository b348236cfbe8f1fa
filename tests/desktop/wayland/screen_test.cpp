// The screen of a Wayland desktop as the Wayland back-end reads it: the
// portal session shares the screen and its stream gives pictures; the copier
// sees the desktop's own windows (which its X server does not show) in the
// form the motion search compares; the still picture shows the area asked.
// Run inside scripts/with-desktop --wayland.
#include "waylandwindow.h"

#include "platform/capture/capturebackend.h"
#include "platform/capture/restoretoken.h"
#include "platform/capture/screencastsession.h"
#include "platform/capture/sharedscreen.h"
#include "platform/capture/x11backend.h"
#include "platform/media/categories.h"
#include "platform/media/filtergraph.h"
#include "platform/media/stillpicture.h"
#include "recorder/engine/graphtoolkit.h"
#include "tests/support/programrunner.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

using namespace platform::capture;
using namespace platform::media;

namespace {

void needsTheWaylandDesktop() {
    ASSERT_EQ(currentSessionKind(), SessionKind::Wayland)
        << "needs the Wayland test desktop (scripts/with-desktop --wayland)";
    ASSERT_EQ(captureBackend().name(), QStringLiteral("Wayland"));
}

// How long the stream of `session` takes to give its first picture, and its
// size; -1 ms when none comes within `ms`.
struct FirstPicture {
    qint64 ms = -1;
    QSize size;
};
FirstPicture firstPicture(const ScreenCastSession& session, int ms) {
    GstElement* pipeline = gst_parse_launch(
        QStringLiteral("pipewiresrc fd=%1 path=%2 ! video/x-raw ! appsink name=sink sync=false")
            .arg(session.pipeWireFd())
            .arg(session.node())
            .toUtf8()
            .constData(),
        nullptr);
    FirstPicture first;
    if (!pipeline)
        return first;
    QElapsedTimer clock;
    clock.start();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    if (GstSample* sample =
            gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GstClockTime(ms) * GST_MSECOND)) {
        first.ms = clock.elapsed();
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int w = 0, h = 0;
        gst_structure_get_int(s, "width", &w);
        gst_structure_get_int(s, "height", &h);
        first.size = QSize(w, h);
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return first;
}

TEST(PortalSession, SharesTheScreenGivesPicturesAndIsRestoredWithItsToken) {
    needsTheWaylandDesktop();
    gst_init(nullptr, nullptr);
    QTemporaryDir dir;
    const QString tokenFile = dir.filePath(QStringLiteral("ScreenCast.token"));
    SharedScreenSettings settings;
    settings.tokenFile = [&] { return tokenFile; };
    SharedScreen screen(settings);

    QElapsedTimer opening;
    opening.start();
    std::shared_ptr<ScreenCastSession> session = screen.session(true);
    const qint64 openMs = opening.elapsed();
    ASSERT_NE(session, nullptr) << screen.failureDetail().toStdString();
    EXPECT_EQ(session->area(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(session->pointerShown());
    const QString firstToken = readRestoreToken(tokenFile);
    EXPECT_FALSE(firstToken.isEmpty());
    EXPECT_EQ(firstToken, session->restoreToken());

    const FirstPicture first = firstPicture(*session, 5000);
    ASSERT_GE(first.ms, 0) << "no picture in 5 s";
    EXPECT_EQ(first.size, QSize(1920, 1080));
    std::printf("portal: session open in %lld ms (Start %lld ms), first picture %lld ms later\n",
                static_cast<long long>(openMs), static_cast<long long>(session->startMs()),
                static_cast<long long>(first.ms));

    // The next session starts from the kept token and keeps the next one.
    // Its first picture comes with the next change on the screen.
    session.reset();
    session = screen.session(false);
    ASSERT_NE(session, nullptr) << screen.failureDetail().toStdString();
    EXPECT_FALSE(session->pointerShown());
    EXPECT_FALSE(readRestoreToken(tokenFile).isEmpty());
    redrawScreen();
    EXPECT_GE(firstPicture(*session, 5000).ms, 0);
}

// A copy of `area` through `copier`; empty when it fails.
std::vector<std::uint32_t> copyOf(ScreenCopier& copier, const QRect& area, int* result = nullptr) {
    std::vector<std::uint32_t> pixels(std::size_t(area.width()) * std::size_t(area.height()));
    const int r = copier.copy(area, pixels.data());
    if (result)
        *result = r;
    return r == kScreenCopyOk ? pixels : std::vector<std::uint32_t>();
}

std::uint32_t rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFF;
}

TEST(Copier, SeesTheDesktopsOwnWindowMoveAndItsStillBackground) {
    needsTheWaylandDesktop();
    const QRect where(400, 300, 320, 240);
    WaylandWindow window(where, WaylandWindow::Picture::Moving);
    ASSERT_TRUE(window.waitUntilPlaced()) << window.error().toStdString();
    std::unique_ptr<ScreenCopier> copier = captureBackend().makeCopier();
    ASSERT_NE(copier, nullptr);

    ASSERT_TRUE(window.waitUntilSeen(*copier)) << window.error().toStdString();

    // An area across the window's top edge: 20 lines of background above
    // 40 lines of the window. Bottom-up: the window's lines come first.
    const QRect edge(where.x() + 10, where.y() - 20, 100, 60);
    const std::vector<std::uint32_t> seen = copyOf(*copier, edge);
    ASSERT_FALSE(seen.empty());
    const int w = edge.width();
    EXPECT_NE(rgb(seen[0]), kBackground);                   // the bottom line
    EXPECT_NE(rgb(seen[std::size_t(w) * 39]), kBackground); // the window's first line
    EXPECT_EQ(rgb(seen[std::size_t(w) * 40]), kBackground); // the last line above the window
    EXPECT_EQ(rgb(seen[std::size_t(w) * 59]), kBackground); // the top line

    // The window's picture moves: a later copy differs.
    const QRect inside(where.x() + 20, where.y() + 20, 200, 100);
    const std::vector<std::uint32_t> before = copyOf(*copier, inside);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return copyOf(*copier, inside) != before; }, 3000))
        << "the window's picture does not change";
    // The background stands still, and two copies of it are the same.
    const QRect still(50, 50, 64, 32);
    const std::vector<std::uint32_t> a = copyOf(*copier, still);
    const std::vector<std::uint32_t> b = copyOf(*copier, still);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(rgb(a.front()), kBackground);
    // Masked parts are blank.
    std::vector<std::uint32_t> masked(std::size_t(still.width()) * std::size_t(still.height()));
    ASSERT_EQ(copier->copy(still, masked.data(), {QRect(50, 50, 10, 10)}), kScreenCopyOk);
    // The top line comes last: its left end masked, its right end not.
    EXPECT_EQ(masked[std::size_t(still.width()) * std::size_t(still.height() - 1)], 0u);
    EXPECT_EQ(rgb(masked.back()), kBackground);
    EXPECT_EQ(rgb(masked.front()), kBackground);

    // A second copier at the same time reads the same session's stream.
    std::unique_ptr<ScreenCopier> second = captureBackend().makeCopier();
    EXPECT_EQ(copyOf(*second, still), a);

    // Its X server shows nothing of the window there.
    X11ScreenCopier x11;
    std::vector<std::uint32_t> x11Seen(std::size_t(inside.width()) * std::size_t(inside.height()));
    ASSERT_EQ(x11.copy(inside, x11Seen.data()), kScreenCopyOk);
    EXPECT_NE(x11Seen, copyOf(*copier, inside));
}

// The still picture of `area` the recorder's still filter writes into
// `folder` (one picture); null when none is written.
QImage stillPictureOf(const QRect& area, const QString& folder) {
    setStillPictureProvider([&] { return StillPictureJob{area, folder}; });
    FilterGraph graph;
    FilterPtr still = recorder::AddFilterByName(&graph, CLSID_LegacyAmFilterCategory, "ZovOve");
    EXPECT_NE(still, nullptr);
    if (!still)
        return {};
    EXPECT_EQ(graph.Render(recorder::GetPin(still, PinDirection::Output, "Output")), S_OK);
    graph.videoWindow().put_AutoShow(false);
    EXPECT_EQ(graph.Run(), S_OK);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !QDir(folder).entryList({"*.bmp"}, QDir::Files).isEmpty(); }, 5000));
    EXPECT_EQ(graph.Stop(), S_OK);
    setStillPictureProvider(nullptr);
    const QStringList pictures = QDir(folder).entryList({"*.bmp"}, QDir::Files);
    EXPECT_EQ(pictures.size(), 1);
    return pictures.size() == 1 ? QImage(QDir(folder).filePath(pictures[0])) : QImage();
}

TEST(StillPicture, ShowsTheAreaOfTheSharedScreen) {
    needsTheWaylandDesktop();
    QTemporaryDir dir;
    const QRect where(600, 200, 320, 240);
    WaylandWindow window(where, WaylandWindow::Picture::Still);
    ASSERT_TRUE(window.waitUntilPlaced()) << window.error().toStdString();
    ASSERT_TRUE(window.waitUntilSeen(*captureBackend().makeCopier()))
        << window.error().toStdString();
    // Half background (left), half window (right).
    const QRect area(where.x() - 100, where.y() + 20, 200, 100);
    QImage picture;
    ASSERT_NO_FATAL_FAILURE(picture = stillPictureOf(area, dir.path()));
    ASSERT_EQ(picture.size(), area.size());
    EXPECT_EQ(picture.pixel(10, 50) & 0xFFFFFF, kBackground);
    EXPECT_NE(picture.pixel(150, 50) & 0xFFFFFF, kBackground);
}

// A scaled output: the desktop's coordinates (those of its windows, of its X
// server and of the capture rectangle) are logical ones, while the shared
// screen's pictures have the output's pixels, twice as many each way at
// scale 2. An area of the desktop is still where it is, at its own size.
class ScaledOutput : public ::testing::Test {
protected:
    void SetUp() override {
        needsTheWaylandDesktop();
        ASSERT_FALSE(swaymsg({QStringLiteral("output * scale 2")}).isEmpty())
            << "sway did not scale its output";
        scaled_ = true;
    }
    void TearDown() override {
        // The desktop is shared with the tests after this one.
        if (scaled_)
            swaymsg({QStringLiteral("output * scale 1")});
    }

private:
    bool scaled_ = false;
};

TEST_F(ScaledOutput, CopiesAndTheStillPictureShowTheLogicalArea) {
    const QRect where(300, 150, 320, 240); // inside the 960x540 logical desktop
    WaylandWindow window(where, WaylandWindow::Picture::Still);
    ASSERT_TRUE(window.waitUntilPlaced()) << window.error().toStdString();
    redrawScreen();
    std::unique_ptr<ScreenCopier> copier = captureBackend().makeCopier();
    ASSERT_NE(copier, nullptr);
    // Its corners drawn where sway placed it, the background just outside.
    ASSERT_TRUE(window.waitUntilSeen(*copier)) << window.error().toStdString();

    QTemporaryDir dir;
    const QRect area(where.x() - 100, where.y() + 20, 200, 100);
    QImage picture;
    ASSERT_NO_FATAL_FAILURE(picture = stillPictureOf(area, dir.path()));
    ASSERT_EQ(picture.size(), area.size());
    // Half background (left), half window (right), the edge where it is.
    EXPECT_EQ(picture.pixel(90, 50) & 0xFFFFFF, kBackground);
    EXPECT_NE(picture.pixel(110, 50) & 0xFFFFFF, kBackground);
}

} // namespace
