// What a recording shows besides its file: the measured frame rate, still
// pictures of the capture rectangle, the snapshot window and the preview.

#include "recordingworld.h"

#include "platform/mediaui/mediaui.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/panel/windows/vpdlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <atomic>
#include <thread>

using recorder::settingsStore;
using testsupport::waitUntil;

namespace {

// Pictures written into the still folder so far.
QStringList stillPictures() {
    // Only files that match the still-picture pattern count, sorted by name; the still test
    // compares the count with the picture number and reads the last entry.
    return QDir(settingsStore().StillFolder)
        .entryList({QStringLiteral("Still *.bmp")}, QDir::Files, QDir::Name);
}

// Share of pixels of `a` within `tolerance` of the same pixel of `b`.
double sameShare(const QImage& a, const QImage& b, int tolerance) {
    // Images of different sizes, or a null one, give 0, so a missing or wrongly sized still fails
    // the share threshold instead of being read past its edge.
    if (a.size() != b.size() || a.isNull())
        return 0;
    // The share is matching pixels over all pixels: a 160x120 still has 19200 pixels, so more than
    // 19008 must match to pass 0.99.
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Red, green and blue are compared separately and alpha is ignored; with tolerance 8,
            // (100,100,100) matches (108,92,100) but not (109,100,100).
            if (std::abs(qRed(p) - qRed(q)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(q)) <= tolerance)
                ++same;
        }
    return double(same) / (a.width() * a.height());
}

// Where the window titled `title` is on screen (X11's own answer); null when
// there is no such window. Any thread.
QRect windowOnScreen(const QString& title) {
    // xwininfo looks the window up by its exact title; a run longer than 5 s or a non-zero exit
    // code, as when no such window exists, gives a null rect.
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto number = [&](const char* label) {
        // Each label is followed by a colon, whitespace and a possibly negative integer, as in
        // "Width: 150"; a missing label captures an empty string, which toInt turns into 0.
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(text).captured(1).toInt();
    };
    // Only a window whose state reads IsViewable counts as shown, so a window that exists but is
    // hidden gives the same null rect as a missing one.
    if (!text.contains(QLatin1String("IsViewable")))
        return {};
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

// The still picture of the settings' rectangle, as the panel asks for it.
recorder::StillRequest stillOfSettings(const QRect& desktop, bool recording) {
    const recorder::SettingsStore& store = recorder::settingsStore();
    const recorder::Settings& s = store.record;
    recorder::StillRequest still;
    // The stored bottom corner is exclusive and QRect's is inclusive, hence the -1: corners 20,600
    // and 180,720 give a 160x120 area; normalized() swaps corners that are given in reverse order.
    still.area = QRect(QPoint(s.xTop, s.yTop), QPoint(s.xBottom - 1, s.yBottom - 1)).normalized();
    still.folder = store.StillFolder;
    still.recordingRuns = recording;
    // Fullscreen is stored as an int, and any non-zero value asks for the whole screen.
    still.fullScreen = s.Fullscreen != 0;
    still.desktop = desktop;
    return still;
}

} // namespace

TEST_F(RecordingWorld, MeasuredFrameRateSettlesAtTheRequestedRate) {
    // Protocol 0 with an .mpg file gives the graph that the next assertion expects to time its
    // frames.
    settings().Protocol = 0;
    settingsStore().saveSettings();
    ASSERT_EQ(start(settings().RecordingFolder + QStringLiteral("/timed.mpg")), 1);
    ASSERT_TRUE(engine.timesFrames()) << "the MPEG-2 graph times its frames";
    // A hundred frames at 25 frames/s make the first figure.
    EXPECT_TRUE(waitUntil([&] { return engine.timing().GrabberFps.load() != 0; }, 8000));
    QElapsedTimer more;
    more.start();
    // The condition is only a 4.5 s delay, and its false result on timeout is ignored; that covers
    // another hundred frames at 25 frames/s, so the figure read next has been refreshed.
    waitUntil([&] { return more.elapsed() > 4500; }, 5000); // the next figure
    const int fps = engine.timing().GrabberFps.load();
    EXPECT_NEAR(fps, 25, 1);
    EXPECT_TRUE(engine.timing().statusText().startsWith(QLatin1String("SampleTime: ")))
        << engine.timing().statusText().toStdString();
    // The figure is read again after stop to show that it is kept and not reset to 0.
    engine.stop();
    EXPECT_FALSE(engine.measuringFrames()) << "the callback is gone at stop";
    EXPECT_EQ(engine.timing().GrabberFps.load(), fps) << "the figure outlives the recording";
}

TEST_F(RecordingWorld, StillPicturesShowTheScreenAndStartFromAFreshGraph) {
    ASSERT_FALSE(settingsStore().StillFolder.isEmpty());
    // A still area: the desktop's background left of the playing video.
    settings().xTop = 20;
    settings().yTop = 600;
    settings().xBottom = 180;
    settings().yBottom = 720;
    // The graphs are built once; each picture must then swap in a new still graph, which is
    // checked by comparing pointers.
    ASSERT_TRUE(engine.createGraphs());
    for (int picture = 1; picture <= 2; ++picture) {
        SCOPED_TRACE(picture);
        const void* graph = engine.stillGraph();
        const recorder::EngineOutcome taken =
            engine.takeStillPicture(stillOfSettings(request.screen.DesktopBounds, false));
        ASSERT_TRUE(taken.ok) << (taken.messages.isEmpty() ? std::string()
                                                           : taken.messages[0].text.toStdString());
        // The folder must hold exactly 1 file and then 2, so each picture adds a file.
        ASSERT_TRUE(waitUntil([&] { return stillPictures().size() == picture; }, 5000));
        const QImage still(settingsStore().StillFolder + u'/' + stillPictures().last());
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(0, 20, 600, 160, 120).toImage();
        EXPECT_EQ(still.size(), QSize(160, 120));
        // A tolerance of 8 per channel absorbs small colour differences between the still and the
        // live grab.
        EXPECT_GT(sameShare(still, screen, 8), 0.99);
        EXPECT_NE(engine.stillGraph(), graph) << "every picture starts from a new graph";
    }
}

TEST_F(RecordingWorld, SnapshotWindowDuringARecordingFollowsTheRoomLeft) {
    platform::media::installMediaWindows();
    // right is one past the last desktop column (1920 for a desktop spanning 0..1919), in line
    // with the exclusive xBottom.
    const int right = request.screen.DesktopBounds.right() + 1;
    ASSERT_TRUE(engine.createGraphs());
    // The expected places are: with the area at 200..840 the 150x100 window sits 180 from the
    // right edge; with the area ending 100 short of the right edge it sits at x 180; an area
    // reaching the right edge shows no window, and neither does a still taken without a recording.
    struct Case {
        int xTop, xBottom;
        bool recording;
        QPoint place; // null: no window shown
    } cases[] = {
        {200, 840, true, QPoint(right - 180, 50)},
        {300, right - 100, true, QPoint(180, 50)},
        {200, right, true, QPoint()},
        {200, 840, false, QPoint()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xTop);
        settings().xTop = c.xTop;
        settings().xBottom = c.xBottom;
        // The picture's second is a plain wait: look from another thread.
        QRect shown;
        // done stops the watcher once the picture has been taken; the watcher also stops as soon
        // as it has seen the window.
        std::atomic<bool> done{false};
        // takeStillPicture blocks this thread while the picture is taken, so the snapshot window
        // can only be seen from a second thread that keeps polling xwininfo.
        std::thread look([&] {
            while (!done && shown.isNull())
                shown = windowOnScreen(QStringLiteral("Pellora Video - Snapshot"));
        });
        const bool taken =
            engine.takeStillPicture(stillOfSettings(request.screen.DesktopBounds, c.recording)).ok;
        // done is set only after takeStillPicture returns, so the watcher polls for the whole time
        // the window may be up.
        done = true;
        // The watcher is joined before any assertion, so it never outlives the locals that its
        // lambda captures by reference.
        look.join();
        ASSERT_TRUE(taken);
        if (c.place.isNull()) {
            // In a no-window case, any window that was seen fails the test and has its position
            // printed.
            EXPECT_TRUE(shown.isNull()) << shown.x() << "," << shown.y();
        } else {
            EXPECT_EQ(shown.size(), QSize(150, 100));
            EXPECT_NEAR(shown.x(), c.place.x(), 2);
            // x must be within 2 pixels, but y is allowed 30 because the window manager's frame
            // shifts the client area down.
            EXPECT_NEAR(shown.y(), c.place.y(), 30) << "below the window manager's title bar";
        }
    }
}

TEST_F(RecordingWorld, PreviewShowsTheRecordedPictureAndClosesAtStop) {
    platform::media::installMediaWindows();
    // The expected preview place (1420,840) is 220 pixels right of and 140 below this panel
    // corner.
    host.panelAt = QPoint(1200, 700);
    settings().Protocol = 0;
    // The preview is switched on, so after the start the host must report a non-zero preview
    // handle.
    settings().VideoPreview = 1;
    settingsStore().saveSettings();
    ASSERT_EQ(start(settings().RecordingFolder + QStringLiteral("/preview.mpg")), 1);
    ASSERT_NE(engine.previewDialog(), 0u);
    const QRect place(1420, 840, 107, 52);
    // The preview is drawn when its picture has many colours (the playing video).
    QImage shot;
    // Counts the distinct colours in the 107x52 grab at the preview's place: a blank dialog gives
    // few, while the playing video gives many.
    const auto colours = [&] {
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                   .toImage();
        QSet<QRgb> seen;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                seen.insert(shot.pixel(x, y));
        return seen.size();
    };
    EXPECT_TRUE(waitUntil([&] { return colours() > 50; }, 5000))
        << "the preview stays blank (" << colours() << " colours)";
    // The last grab is saved under the world's root so the preview can be looked at.
    shot.save(world.root() + QStringLiteral("/preview.png"));
    engine.stop();
    // The recording is stopped before the preview is closed; the handle must then read 0.
    engine.closePreview();
    EXPECT_EQ(engine.previewDialog(), 0u);
    // The dialog may only go away once events have been processed, so the list of top-level
    // widgets is polled for up to 3 s for any remaining VPDlg.
    EXPECT_TRUE(waitUntil(
        [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<recorder::VPDlg*>(w))
                    return false;
            return true;
        },
        3000))
        << "the preview dialog is gone";
}
