// The clock face program on a desktop: its window where it was asked, above
// the others and undecorated, showing whole, current codes to screen copies;
// and recordings of it by ffmpeg reading back the wall-clock times between
// the start and the end of the recording.

#include "platform/capture/x11backend.h"
#include "platform/desktop/x11desktop.h"
#include "tests/support/clockface.h"
#include "tests/support/clockwindow.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

using testsupport::readClockFace;
using testsupport::wallClockMs;

namespace {

const QRect shownAt(100, 100, 640, 360);

// The clock face program, shown at `shownAt` for as long as the object lives.
class ShownClock : public testsupport::ClockFaceWindow {
public:
    ShownClock() : ClockFaceWindow(shownAt) {}
};

// The screen at `shownAt` as a picture, through the same shared-memory copy
// the recorder's capture makes.
QImage copyOfScreen(platform::capture::X11ScreenCopier& copy) {
    std::vector<std::uint32_t> pixels(std::size_t(shownAt.width()) * shownAt.height());
    if (copy.copy(shownAt, pixels.data()) != platform::capture::kScreenCopyOk)
        return {};
    const QImage bottomUp(reinterpret_cast<const uchar*>(pixels.data()), shownAt.width(),
                          shownAt.height(), shownAt.width() * 4, QImage::Format_RGB32);
    return bottomUp.mirrored(false, true);
}

} // namespace

TEST(ClockFaceWindow, UndecoratedAboveOthersWhereAsked) {
    platform::X11Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << "no display";
    ShownClock clock;
    ASSERT_TRUE(clock.waitReady());

    const qint64 pid = clock.process().processId();
    platform::DesktopWindowInfo shown;
    for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
        if (w.pid == pid)
            shown = w;
    ASSERT_NE(shown.id, 0u) << "no managed window of the program";
    EXPECT_EQ(shown.title, QStringLiteral("clockface"));
    EXPECT_TRUE(shown.viewable);
    EXPECT_TRUE(shown.above);
    // No frame around it: the window manager's frame is the window itself.
    EXPECT_EQ(shown.frame, shownAt);

    // A window opened over the same place later stays below it.
    platform::capture::X11ScreenCopier copy(desktop);
    testsupport::PlayingVideo video(shownAt.x(), shownAt.y(), shownAt.width(), shownAt.height());
    ASSERT_TRUE(video.running());
    const QVector<platform::DesktopWindowInfo> stacked = desktop.topLevelWindows();
    const auto videoWindow = std::find_if(stacked.begin(), stacked.end(), [](const auto& w) {
        return w.title.contains(QStringLiteral("testsrc2"));
    });
    ASSERT_NE(videoWindow, stacked.end()) << "no video window";
    EXPECT_TRUE(videoWindow->frame.intersects(shownAt));
    EXPECT_EQ(stacked.value(0).id, shown.id) << "not on top";
    for (int i = 0; i < 20; ++i) {
        const qint64 before = wallClockMs();
        const auto seen = readClockFace(copyOfScreen(copy), before);
        ASSERT_TRUE(seen.has_value()) << "copy " << i;
        EXPECT_LE(*seen, wallClockMs());
    }
}

TEST(ClockFaceWindow, ScreenCopiesShowWholeCurrentCodes) {
    platform::X11Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << "no display";
    ShownClock clock;
    ASSERT_TRUE(clock.waitReady());
    platform::capture::X11ScreenCopier copy(desktop);
    ASSERT_TRUE(copy.sharedMemory());

    // Copies as fast as they come for half a second: each one holds one whole
    // code, drawn before the copy ended, and the codes never go back.
    std::vector<qint64> lateness;
    qint64 previous = 0;
    const qint64 end = wallClockMs() + 500;
    while (wallClockMs() < end) {
        const qint64 before = wallClockMs();
        const QImage picture = copyOfScreen(copy);
        const qint64 after = wallClockMs();
        const auto seen = readClockFace(picture, before);
        ASSERT_TRUE(seen.has_value()) << "copy " << lateness.size() << " holds no whole code";
        EXPECT_LE(*seen, after);
        EXPECT_GE(*seen, previous);
        previous = *seen;
        lateness.push_back(before - *seen);
    }
    ASSERT_GE(lateness.size(), 20u);
    // Redrawn every 2 ms: a copy mostly shows a code at most a few ms old
    // (the median leaves room for the odd moment the program is not run).
    std::nth_element(lateness.begin(), lateness.begin() + lateness.size() / 2, lateness.end());
    EXPECT_LE(lateness[lateness.size() / 2], 5) << lateness.size() << " copies";
}

TEST(ClockFaceWindow, EndsOnStopSignalOrClosedInput) {
    struct Case {
        const char* name;
        std::function<void(QProcess&)> stop;
    } cases[] = {
        {"SIGTERM", [](QProcess& p) { p.terminate(); }},
        {"SIGINT", [](QProcess& p) { ::kill(pid_t(p.processId()), SIGINT); }},
        {"input closed", [](QProcess& p) { p.closeWriteChannel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownClock clock;
        ASSERT_TRUE(clock.waitReady());
        c.stop(clock.process());
        ASSERT_TRUE(clock.process().waitForFinished(3000));
        EXPECT_EQ(clock.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(clock.process().exitCode(), 0);
    }
}

TEST(ClockFaceWindow, RecordingsHoldTheClockBetweenStartAndEnd) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "no display";
    ShownClock clock;
    ASSERT_TRUE(clock.waitReady());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    struct Case {
        const char* file;
        QStringList codec;
    } cases[] = {
        {"grabbed.mp4", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"}},
        {"grabbed.mpg", {"-c:v", "mpeg2video", "-b:v", "2000k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        QProcess ffmpeg;
        ffmpeg.setProgram(QStringLiteral("ffmpeg"));
        ffmpeg.setArguments(
            QStringList{"-nostdin", "-v", "error", "-y", "-f", "x11grab", "-framerate", "30",
                        "-video_size",
                        QStringLiteral("%1x%2").arg(shownAt.width()).arg(shownAt.height()), "-i",
                        QStringLiteral("%1+%2,%3")
                            .arg(qEnvironmentVariable("DISPLAY"))
                            .arg(shownAt.x())
                            .arg(shownAt.y()),
                        "-t", "2"} +
            c.codec + QStringList{path});
        const qint64 started = wallClockMs();
        ffmpeg.start();
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        const qint64 ended = wallClockMs();
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

        const testsupport::ClockSpan span = testsupport::readClockSpan(path, started);
        const testsupport::ProbeResult probe = testsupport::probeFile(path);
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        ASSERT_NE(probe.video(), nullptr);
        ASSERT_TRUE(span.firstMs.has_value());
        ASSERT_TRUE(span.lastMs.has_value());
        EXPECT_GE(*span.firstMs, started);
        EXPECT_LE(*span.lastMs, ended);
        EXPECT_LT(*span.firstMs, *span.lastMs);
        // The file lasts from its first frame to the end of its last one.
        const double seconds =
            probe.video()->duration > 0 ? probe.video()->duration : probe.duration;
        const double frameSeconds = probe.video()->frameRate > 0 ? 1 / probe.video()->frameRate : 0;
        const qint64 fileMs = qRound64((seconds - frameSeconds) * 1000);
        EXPECT_NEAR(double(*span.lastMs - *span.firstMs), double(fileMs), 100.0);
        std::printf("%s: %d frames; ffmpeg started %lld ms, first frame +%lld ms, last frame "
                    "+%lld ms, ffmpeg ended +%lld ms; file %lld ms from first to last frame\n",
                    c.file, span.frames, static_cast<long long>(started),
                    static_cast<long long>(*span.firstMs - started),
                    static_cast<long long>(*span.lastMs - started),
                    static_cast<long long>(ended - started), static_cast<long long>(fileMs));
    }
}
