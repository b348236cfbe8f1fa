// The running recorder looks for a playing video: found where it plays, a
// still screen, and a cancelled search.

#include "platform/bus/windowbus.h"
#include "tests/desktop/region/testwindows.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <iostream>
#include <memory>

using namespace testsupport;
using regiontest::TickerWindow;
using regiontest::VideoWindow;

namespace {

const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");
const QString kGetVideo = QStringLiteral("GetVideo button");

int settingValue(const QByteArray& file, const char* key) {
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().toInt();
    return -1;
}

// One recorder for the suite; the cases run in order and each leaves the
// recorder idle.
class RegionSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        world = new TempWorld;
        // The first-run settings without the welcome dialog and the theme
        // switcher, which are not what these cases are about.
        QByteArray settings = TempWorld::readFile(builtProgramFolder() + "/Settings.ini");
        settings.replace("\r\nShowStart: 1\r\n", "\r\nShowStart: 0\r\n");
        settings.replace("\r\nBasicTheme: 2\r\n", "\r\nBasicTheme: 0\r\n");
        QDir().mkpath(world->dataFolder());
        TempWorld::writeFile(world->dataFolder() + QStringLiteral("/Settings.ini"), settings);
        recorder = new ProgramRunner(QStringLiteral("PelloraVideo"), {}, *world);
        ready = waitUntil([] { return platform::findWindow(kPanel); }, 25000);
    }
    static void TearDownTestSuite() {
        platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
        recorder->waitForExit(10000);
        const QString output = recorder->output();
        if (output.contains(QLatin1String("Sanitizer")) ||
            output.contains(QLatin1String("runtime error")))
            std::cout << "recorder output:\n" << output.toStdString() << "\n";
        delete recorder;
        delete world;
    }
    void SetUp() override { ASSERT_TRUE(ready) << recorder->output().toStdString(); }

    static QString trace() {
        QFile f(world->root() + QStringLiteral("/trace.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Waits for a trace line that starts with `line` after the first `from`
    // characters of the trace.
    static bool waitForTrace(const QString& line, qsizetype from, int milliseconds) {
        return waitUntil([&] { return trace().indexOf(line, from) >= 0; }, milliseconds);
    }
    static void press(int what = 0) {
        ASSERT_TRUE(
            platform::postMessage(kPanel, platform::registerWindowMessage(kGetVideo), what, 0));
    }
    // Shows `w`, focuses it and waits until the recorder's tracker has
    // picked it (its title on the status line).
    static bool pick(QWidget& w) {
        // The window manager may focus the window as soon as it maps it.
        const qsizetype from = trace().size();
        w.show();
        if (regiontest::waitForMapped(w).isEmpty())
            return false;
        // Clicked as a user would, again when the window manager gave the
        // focus elsewhere (a window of an earlier test still going away).
        for (int attempt = 0; attempt < 3; ++attempt) {
            w.raise();
            w.activateWindow();
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowactivate"), QString::number(w.winId())});
            if (waitForTrace(QStringLiteral("Status: ") + w.windowTitle(), from, 4000))
                return true;
        }
        return false;
    }
    static QByteArray settingsFile() {
        return TempWorld::readFile(world->dataFolder() + QStringLiteral("/Settings.ini"));
    }

    static inline TempWorld* world = nullptr;
    static inline ProgramRunner* recorder = nullptr;
    static inline bool ready = false;
};

TEST_F(RegionSearch, FindsAPlayingVideoBesideChangingText) {
    QRandomGenerator* random = QRandomGenerator::global();
    const int width = random->bounded(400, 801);
    const int height = random->bounded(250, 451);
    const int left = random->bounded(40, 1920 - width - 260);
    const int top = random->bounded(60, 1080 - height - 60);
    const bool textOnLeft = left > 300 && random->bounded(2) == 1;
    const QRect textAt(textOnLeft ? left - 220 : left + width + 40,
                       top + random->bounded(0, height - 30), 160, 24);
    SCOPED_TRACE(QStringLiteral("video %1x%2 at %3,%4, text at %5,%6")
                     .arg(width)
                     .arg(height)
                     .arg(left)
                     .arg(top)
                     .arg(textAt.x())
                     .arg(textAt.y())
                     .toStdString());

    auto ticker = std::make_unique<TickerWindow>(textAt, QStringLiteral("Ticker"));
    ticker->show();
    auto video = std::make_unique<VideoWindow>(QRect(left, top, width, height),
                                               QStringLiteral("Clip player"));
    ASSERT_FALSE(regiontest::waitForMapped(*ticker).isEmpty());
    // The recorder's tracker picks the focused window and names it.
    ASSERT_TRUE(pick(*video)) << trace().toStdString();
    const QRect truth = regiontest::waitForMapped(*video);
    ASSERT_FALSE(truth.isEmpty());

    const qsizetype from = trace().size();
    QElapsedTimer clock;
    clock.start();
    press();
    ASSERT_TRUE(waitForTrace(QStringLiteral("MotionSearch: found"), from, 10000))
        << trace().mid(from).toStdString();
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(elapsed, 3000) << "from the press to the result";
    RecordProperty("detection_ms", int(elapsed));

    const QByteArray saved = settingsFile();
    EXPECT_NEAR(settingValue(saved, "xTop: "), truth.x(), 4);
    EXPECT_NEAR(settingValue(saved, "yTop: "), truth.y(), 4);
    EXPECT_NEAR(settingValue(saved, "xBottom: "), truth.x() + truth.width(), 4);
    EXPECT_NEAR(settingValue(saved, "yBottom: "), truth.y() + truth.height(), 4);
    std::cout << "video " << truth.x() << "," << truth.y() << "," << truth.x() + truth.width()
              << "," << truth.y() + truth.height() << " saved " << settingValue(saved, "xTop: ")
              << "," << settingValue(saved, "yTop: ") << "," << settingValue(saved, "xBottom: ")
              << "," << settingValue(saved, "yBottom: ") << " in " << elapsed << " ms\n";

    // The marker window opened on it; GetVideo now accepts it.
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(kPanel); }, 1000));
    const qsizetype beforeAccept = trace().size();
    press();
    EXPECT_TRUE(waitForTrace(QStringLiteral("Region window: Clip player"), beforeAccept, 5000))
        << trace().mid(beforeAccept).toStdString();
}

TEST_F(RegionSearch, StillScreenEndsWithNoMotion) {
    regiontest::PlainWindow page(QRect(300, 200, 500, 400), QStringLiteral("Still page"));
    ASSERT_TRUE(pick(page)) << trace().toStdString();
    const qsizetype from = trace().size();
    press();
    ASSERT_TRUE(waitForTrace(
        QStringLiteral("Status: No motion video detected on monitor 1. Play video and try again."),
        from, 25000))
        << trace().mid(from).toStdString();
    EXPECT_EQ(trace().mid(from).count(QStringLiteral("MotionSearch: low motion")), 20);
}

// The screen split into two monitors side by side (RandR monitors: the left
// one takes the test server's one output "screen", the right one none), put
// back as one when the case ends.
class TwoMonitors {
public:
    TwoMonitors() {
        ok_ = xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*pellora-left"),
                      QStringLiteral("960/254x1080/286+0+0"), QStringLiteral("screen")}) &&
              xrandr({QStringLiteral("--setmonitor"), QStringLiteral("pellora-right"),
                      QStringLiteral("960/254x1080/286+960+0"), QStringLiteral("none")});
    }
    ~TwoMonitors() {
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("pellora-right")});
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("pellora-left")});
    }
    bool ok() const { return ok_; }

private:
    static bool xrandr(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral("xrandr"), arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    bool ok_ = false;
};

TEST_F(RegionSearch, SearchesTheMonitorThatHoldsThePickedWindow) {
    TwoMonitors monitors;
    ASSERT_TRUE(monitors.ok());
    ASSERT_EQ(settingValue(settingsFile(), "Monitor: "), 1);

    // A video playing on the right-hand monitor, with `Monitor` 1.
    auto video =
        std::make_unique<VideoWindow>(QRect(1160, 240, 600, 400), QStringLiteral("Right clip"));
    ASSERT_TRUE(pick(*video)) << trace().toStdString();
    const QRect truth = regiontest::waitForMapped(*video);
    ASSERT_FALSE(truth.isEmpty());
    qsizetype from = trace().size();
    press();
    ASSERT_TRUE(waitForTrace(QStringLiteral("MotionSearch: found"), from, 10000))
        << trace().mid(from).toStdString();
    const QByteArray saved = settingsFile();
    EXPECT_NEAR(settingValue(saved, "xTop: "), truth.x(), 2);
    EXPECT_NEAR(settingValue(saved, "yTop: "), truth.y(), 2);
    EXPECT_NEAR(settingValue(saved, "xBottom: "), truth.x() + truth.width(), 2);
    EXPECT_NEAR(settingValue(saved, "yBottom: "), truth.y() + truth.height(), 2);
    EXPECT_EQ(settingValue(saved, "Monitor: "), 1); // the setting is left as it was
    press();                                        // accepts the marker window
    ASSERT_TRUE(waitForTrace(QStringLiteral("Region window: Right clip"), from, 5000))
        << trace().mid(from).toStdString();
    video.reset();

    // A still page there: the message names the monitor that was searched.
    regiontest::PlainWindow page(QRect(1200, 300, 500, 400), QStringLiteral("Right page"));
    ASSERT_TRUE(pick(page)) << trace().toStdString();
    from = trace().size();
    press();
    EXPECT_TRUE(waitForTrace(
        QStringLiteral("Status: No motion video detected on monitor 2. Play video and try again."),
        from, 25000))
        << trace().mid(from).toStdString();
}

TEST_F(RegionSearch, SecondPressCancels) {
    auto video =
        std::make_unique<VideoWindow>(QRect(100, 100, 200, 200), QStringLiteral("Small clip"));
    // Too small to be accepted: the search goes on until it is cancelled.
    ASSERT_TRUE(pick(*video)) << trace().toStdString();
    const qsizetype from = trace().size();
    press();
    ASSERT_TRUE(waitForTrace(QStringLiteral("MotionSearch: pass 1"), from, 10000))
        << trace().mid(from).toStdString();
    press();
    ASSERT_TRUE(waitForTrace(QStringLiteral("Status: Search canceled..."), from, 5000))
        << trace().mid(from).toStdString();
    EXPECT_TRUE(trace().mid(from).contains(QStringLiteral("MotionSearch: cancelled")));
}

} // namespace
