// The running recorder records a rectangle that its own panel covers: the
// panel steps aside for the recording and comes back after it, no pixel of
// it is in the file, and with "SetTopWindow: 1" the picked window is kept
// above the others while it is recorded, and only then.

#include "platform/desktop/x11desktop.h"
#include "tests/desktop/region/testwindows.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>

using namespace testsupport;

namespace {

const QColor kFlat(255, 0, 255);

// A page of one colour, which the recording must show and nothing else.
class FlatWindow : public regiontest::PlainWindow {
public:
    FlatWindow(const QRect& at, const QString& title) : PlainWindow(at, title) {
        QPalette p = palette();
        p.setColor(QPalette::Window, kFlat);
        setPalette(p);
        setAutoFillBackground(true);
    }
};

// The frame of this desktop's window titled `title`; empty when there is none.
QRect frameOf(const QString& title) {
    platform::X11Desktop desktop;
    for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
        if (w.title == title && w.viewable && !w.hidden)
            return w.frame;
    return {};
}

bool keptAbove(QWidget& w) {
    platform::X11Desktop desktop;
    return desktop.describe(platform::XWindow(w.winId())).above;
}

// Decoded pixels of `file` that are not the flat colour, the frames, and
// where the first and last such pixels were (for the failure report).
struct Foreign {
    long long pixels = -1;
    long long frames = 0;
    QString where;
};
Foreign foreignPixels(const QString& file, const QSize& size) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("rgb24"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const qsizetype width = size.width();
    const qsizetype frameBytes = width * size.height() * 3;
    if (frameBytes <= 0)
        return {};
    Foreign f;
    f.pixels = 0;
    f.frames = raw.size() / frameBytes;
    const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
    for (qsizetype i = 0; i + 2 < raw.size(); i += 3) {
        if (std::abs(p[i] - kFlat.red()) <= 8 && std::abs(p[i + 1] - kFlat.green()) <= 8 &&
            std::abs(p[i + 2] - kFlat.blue()) <= 8)
            continue;
        const qsizetype pixel = (i % frameBytes) / 3;
        const QString at = QStringLiteral("frame %1 at %2,%3 rgb %4,%5,%6")
                               .arg(i / frameBytes)
                               .arg(pixel % width)
                               .arg(pixel / width)
                               .arg(p[i])
                               .arg(p[i + 1])
                               .arg(p[i + 2]);
        if (f.pixels++ == 0)
            f.where = QStringLiteral("first: ") + at;
        else
            f.where =
                f.where.section(QStringLiteral("; last: "), 0, 0) + QStringLiteral("; last: ") + at;
    }
    return f;
}

} // namespace

TEST(RecordingView, ThePanelStaysOutOfTheRecordingAndThePickedWindowIsKeptAbove) {
    // The recorded rectangle lies over the panel's place at the bottom right;
    // a page of one colour fills it (shown first, so the panel is above it).
    const QRect recorded(1400, 700, 480, 344);
    FlatWindow page(recorded.adjusted(-40, -40, 40, 36), QStringLiteral("Flat page"));
    page.show();
    ASSERT_FALSE(regiontest::waitForMapped(page).isEmpty());
    RunningRecorder r({{"Protocol: ", "5"},
                       {"Frame Rate: ", "10"},
                       {"OnTop: ", "1"},
                       {"Hide: ", "0"},
                       {"xTop: ", QString::number(recorded.left())},
                       {"yTop: ", QString::number(recorded.top())},
                       {"xBottom: ", QString::number(recorded.right() + 1)},
                       {"yBottom: ", QString::number(recorded.bottom() + 1)}});
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QRect panelAt = frameOf(RunningRecorder::kPanel);
    ASSERT_TRUE(panelAt.intersects(recorded)) << "the panel is where the case needs it";

    // The recorder's tracker picks the page once it has the focus.
    ASSERT_TRUE(waitUntil(
        [&] {
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowactivate"), QString::number(page.winId())});
            return r.trace().contains("Status: Flat page");
        },
        15000));
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});

    for (const int setTopWindow : {0, 1}) {
        SCOPED_TRACE(setTopWindow);
        r.set({{"SetTopWindow: ", QString::number(setTopWindow)}});
        const QStringList before = r.recordings();
        r.recordKey();
        ASSERT_TRUE(waitUntil([&] { return r.recordingRuns(); }, 20000))
            << r.world.shownMessages().join('|').toStdString();
        r.runsSeen = r.trace().count("RUNNING");
        EXPECT_FALSE(frameOf(RunningRecorder::kPanel).intersects(recorded));
        if (setTopWindow)
            EXPECT_TRUE(waitUntil([&] { return keptAbove(page); }, 5000))
                << r.trace().toStdString();
        else
            EXPECT_FALSE(keptAbove(page));
        waitSeconds(3);
        r.recordKey();
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList lines = r.statusLines();
                return !lines.isEmpty() && lines.last().startsWith("Recording Stopped: ");
            },
            30000));
        EXPECT_TRUE(waitUntil([&] { return !keptAbove(page); }, 5000)) << r.trace().toStdString();
        EXPECT_TRUE(waitUntil([&] { return frameOf(RunningRecorder::kPanel) == panelAt; }, 5000))
            << "the panel comes back to its place";

        QStringList made = r.recordings();
        for (const QString& old : before)
            made.removeAll(old);
        ASSERT_EQ(made.size(), 1) << made.join('|').toStdString();
        const QString file = r.recordingFolder() + u'/' + made.first();
        const ProbeResult probe = probeFile(file);
        ASSERT_TRUE(probe.ok && probe.video()) << probe.error.toStdString();
        const Foreign foreign =
            foreignPixels(file, QSize(probe.video()->width, probe.video()->height));
        EXPECT_GT(foreign.frames, 20);
        EXPECT_EQ(foreign.pixels, 0)
            << "pixels of another colour than the page's, " << foreign.where.toStdString() << " of "
            << foreign.frames << " frames";
    }
}
