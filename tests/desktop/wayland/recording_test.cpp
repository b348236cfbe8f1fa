// Recordings of a Wayland desktop through the recorder's engine, as the
// recorder starts them: a window of the desktop itself (which its X server
// does not show) recorded at the area's size and moving, in every format
// family; a screen that
// stands still recorded at its full length and rate (the desktop sends a
// picture only when something changes); and a desktop that refuses to share
// its screen, which the user is told in its words, with no file written.
// Run inside scripts/with-desktop --wayland.
#include "mediagraphs.h"
#include "waylandwindow.h"

#include "platform/capture/capturebackend.h"
#include "platform/capture/screencastfailure.h"
#include "platform/core/knownfolders.h"
#include "platform/core/pumpwait.h"
#include "platform/media/filterregistry.h"
#include "recorder/control/recordingstart.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/engine/recordingengine.h"
#include "tests/support/fakeportal.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <ctime>
#include <memory>

using namespace recorder;
using platform::capture::captureBackend;

namespace {

// The mean brightness (0-255) of a recording's pictures (ffmpeg signalstats).
double meanBrightness(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-nostats", "-i", file, "-vf",
             "signalstats,metadata=print:key=lavfi.signalstats.YAVG", "-f", "null", "-"});
    if (!p.waitForFinished(60000))
        return -1;
    const QString log = QString::fromUtf8(p.readAllStandardError());
    static const QRegularExpression re("YAVG=([0-9.]+)");
    double sum = 0;
    int n = 0;
    for (auto it = re.globalMatch(log); it.hasNext(); ++n)
        sum += it.next().captured(1).toDouble();
    return n ? sum / n : -1;
}

class WaylandRecording : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::capture::currentSessionKind(), platform::capture::SessionKind::Wayland)
            << "needs the Wayland test desktop (scripts/with-desktop --wayland)";
        ASSERT_EQ(captureBackend().name(), QStringLiteral("Wayland"));
        facts() = StartupFacts{};
        facts().ProgramFolder = world.programFolder();
        platform::setProgramFolder(testsupport::builtProgramFolder());
        settingsStore() = SettingsStore{};
        ASSERT_EQ(settingsStore().locateSettings(), 1);
        Settings& s = settingsStore().record;
        s.Screen = 1;
        s.Protocol = 7; // MP4
        s.VideoOnly = 1;
        s.VideoPreview = 0;
        s.Hide = 0;
        s.FrameRate = 25;
        s.VideoBitrate = 3000;
        platform::media::FilterRegistry::instance();
    }
    void TearDown() override {
        engine.reset();
        platform::setProgramFolder(QString());
        settingsStore() = SettingsStore{};
        facts() = StartupFacts{};
    }

    // Records `area` for `seconds` into `name` in the recording folder; the
    // file, or empty when the recording did not start.
    QString record(const QRect& area, double seconds, const QString& name) {
        Settings& s = settingsStore().record;
        s.xTop = area.left();
        s.yTop = area.top();
        s.xBottom = area.left() + area.width();
        s.yBottom = area.top() + area.height();
        settingsStore().saveSettings();
        request = RecordingRequest{};
        request.screen.DesktopBounds = QRect(0, 0, 1920, 1080);
        request.screen.Monitors = {request.screen.DesktopBounds};
        request.outputFile = s.RecordingFolder + u'/' + name;
        if (startRecording(engine, request, {}) != 1)
            return {};
        platform::pumpWait(int(std::max<qint64>(0, qint64(seconds * 1000) -
                                                       (steadyNowMs() - engine.runningSinceMs()))));
        engine.stop();
        return request.outputFile;
    }

    // The desktop's own window with a moving picture, at its place and seen
    // in the shared screen.
    void showMovingWindow() {
        window = std::make_unique<WaylandWindow>(kWindowPlace, WaylandWindow::Picture::Moving);
        ASSERT_TRUE(window->waitUntilPlaced()) << window->error().toStdString();
        ASSERT_TRUE(window->waitUntilSeen(*captureBackend().makeCopier()))
            << window->error().toStdString();
    }
    // A part of that window, off its edges.
    static QRect partOfTheWindow() {
        return QRect(kWindowPlace.x() + 40, kWindowPlace.y() + 40, 320, 240);
    }
    static constexpr QRect kWindowPlace{200, 120, 640, 360};

    testsupport::TempWorld world;
    RecordingEngine engine;
    RecordingRequest request;
    std::unique_ptr<WaylandWindow> window;
};

struct WindowCase {
    const char* name;
    int screen; // the video set-up: 1 basic, 0 enhanced (the background source)
    int cursor; // the pointer drawn in
};

TEST_F(WaylandRecording, TheDesktopsOwnWindowAtTheAreaSizeAndMoving) {
    ASSERT_NO_FATAL_FAILURE(showMovingWindow());
    const QRect area = partOfTheWindow();
    const WindowCase cases[] = {
        {"basic set-up, pointer drawn", 1, 1},
        {"enhanced set-up, no pointer", 0, 0},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        settingsStore().record.Screen = c.screen;
        settingsStore().record.Cursor = c.cursor;
        const std::clock_t cpu0 = std::clock();
        const QString file = record(area, 4, QStringLiteral("window-%1.mp4").arg(c.screen));
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        engine.reset();
        ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(" | ").toStdString();
        const testsupport::ProbeResult p = testsupport::probeFile(file);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        const testsupport::StreamInfo* video = p.video();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, area.width());
        EXPECT_EQ(video->height, area.height());
        EXPECT_NEAR(p.duration, 4.0, 0.5);
        EXPECT_NEAR(double(video->packets), 4.0 * 25, 10);
        // Colour bars, not the black of a screen that was not read.
        const double brightness = meanBrightness(file);
        EXPECT_GT(brightness, 60.0);
        const mediatest::Freezes still = mediatest::freezes(file);
        EXPECT_LT(still.atStart, 1.0);
        EXPECT_LT(still.longestLater, 0.4);
        std::printf("%s: %dx%d, %.2f s, %lld frames, brightness %.0f, CPU %.2f s\n", c.name,
                    video->width, video->height, p.duration, static_cast<long long>(video->packets),
                    brightness, cpu);
    }
    EXPECT_EQ(world.shownMessages(), QStringList());
}

struct FormatCase {
    const char* name;
    int protocol;
    const char* extension;
    const char* codec; // ffprobe's name of the video codec
};

// Every format family reads the same source: each file holds the desktop's
// own window, moving, at the recorded length.
TEST_F(WaylandRecording, EveryFormatFamilyHoldsTheDesktopsOwnWindow) {
    ASSERT_NO_FATAL_FAILURE(showMovingWindow());
    const QRect area = partOfTheWindow();
    const FormatCase cases[] = {
        {"MPEG-2", 0, ".mpg", "mpeg2video"},
        {"Windows Media", 1, ".wmv", "wmv2"},
        {"MPEG-4 in AVI", 4, ".avi", "msmpeg4v3"},
        {"uncompressed AVI", 5, ".avi", "rawvideo"},
    };
    // With the sound the computer plays, through the desktop's sound server.
    Settings& s = settingsStore().record;
    s.VideoOnly = 0;
    s.Spekto = 1;
    s.AudioSource = QStringLiteral("VarAru5");
    s.AudioOutput = QStringLiteral("Out");
    s.AudioBitrate = 128;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        s.Protocol = c.protocol;
        // A codec without stored settings shows its dialog: accepted as it is.
        world.answer({QStringLiteral("ok")});
        const QString file =
            record(area, 3, QStringLiteral("format-%1%2").arg(c.protocol).arg(c.extension));
        engine.reset();
        ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(" | ").toStdString();
        const testsupport::ProbeResult p = testsupport::probeFile(file);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        const testsupport::StreamInfo* video = p.video();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->codec, QString::fromLatin1(c.codec));
        // The formats keep whole blocks of the area's size.
        EXPECT_LE(video->width, area.width());
        EXPECT_GT(video->width, area.width() - 16);
        EXPECT_NEAR(p.duration, 3.0, 0.5);
        EXPECT_GT(meanBrightness(file), 60.0);
        EXPECT_LT(mediatest::freezes(file).longestLater, 0.4);
        EXPECT_NE(p.audio(), nullptr) << "no sound";
    }
}

TEST_F(WaylandRecording, AStillScreenKeepsItsFullLengthAndRate) {
    // Nothing moves on the desktop's background: after its first picture
    // the desktop sends none. The whole screen: the engine moves it a pixel
    // off the top left edge (so that it reaches a pixel past the right one)
    // and makes its height a multiple of 16.
    redrawScreen();
    const QString file = record(QRect(0, 0, 1920, 1080), 10, QStringLiteral("still.mp4"));
    ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(" | ").toStdString();
    const testsupport::ProbeResult p = testsupport::probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    const testsupport::StreamInfo* video = p.video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 1920);
    EXPECT_EQ(video->height, 1072);
    EXPECT_NEAR(p.duration, 10.0, 0.3);
    EXPECT_NEAR(video->frameRate, 25.0, 0.5);
    EXPECT_NEAR(double(video->packets), 250, 8);
    // The background, not the black of a screen that was not read.
    const double brightness = meanBrightness(file);
    EXPECT_GT(brightness, 40.0);
    std::printf("still: %.2f s, %lld frames, %.2f frames/s, brightness %.0f\n", p.duration,
                static_cast<long long>(video->packets), video->frameRate, brightness);
}

TEST_F(WaylandRecording, ADesktopThatRefusesIsNamedAndNoFileIsWritten) {
    testsupport::FakePortalAnswers refusing;
    refusing.startResponse = 1; // the user said no
    testsupport::FakePortal portal(refusing);
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    // The back-end asks the session bus's portal: this one, for this test.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", portal.address().toUtf8());
    const QString file = record(QRect(0, 0, 320, 240), 1, QStringLiteral("refused.mp4"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(request.outputFile));
    EXPECT_EQ(portal.starts(), 1);
    EXPECT_EQ(world.shownMessages(), QStringList{platform::capture::screenCastFailureText(
                                         platform::capture::ScreenCastFailure::Refused)});
}

} // namespace
