// The running recorder's panel, used as a user uses it: pointer clicks
// (XTest) at its buttons, the hot keys, the volume knob, closing. What it
// did is read from its trace, its screen pixels, the sound server and the
// files it leaves.

#include "platform/bus/windowbus.h"
#include "platform/core/codepage.h"
#include "platform/desktop/x11desktop.h"
#include "platform/media/pulsedevices.h"
#include "recorder/panel/panelhittest.h"
#include "recorder/panel/panelskin.h"
#include "tests/desktop/region/testwindows.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <iostream>
#include <memory>

using namespace testsupport;
using recorder::PanelControl;
using recorder::PanelSkin;

namespace {

const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");

// The pointer as a user moves it, through XTest.
void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// One recorder for the suite; the cases run in order.
class Panel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        world = new TempWorld;
        QDir().mkpath(world->dataFolder());
        QDir().mkpath(recordingFolder());
        QByteArray file = TempWorld::readFile(builtProgramFolder() + "/Settings.ini");
        QList<QByteArray> lines = file.split('\n');
        const std::pair<const char*, QString> values[] = {{"Recording Folder: ", recordingFolder()},
                                                          {"Protocol: ", "1"},
                                                          {"Hide: ", "1"},
                                                          {"Video Preview: ", "0"},
                                                          {"Max File Time: ", "0"},
                                                          {"ShowStart: ", "0"},
                                                          {"BasicTheme: ", "0"},
                                                          {"AutoMark: ", "1"},
                                                          {"Spekto: ", "1"},
                                                          {"Audio Source: ", "VarAru5"},
                                                          {"Audio Output: ", "Out"},
                                                          {"Scheduler: ", "0"}};
        for (const auto& [key, value] : values)
            for (QByteArray& line : lines)
                if (line.startsWith(key))
                    line = QByteArray(key) + platform::toAnsi(value) + '\r';
        TempWorld::writeFile(world->dataFolder() + "/Settings.ini", lines.join('\n'));
        // The desktop's handler of files and folders writes down what it is given.
        world->installDesktopOpener();
        recorder = new ProgramRunner(QStringLiteral("PelloraVideo"), {}, *world);
        ready = waitUntil([] { return platform::findWindow(kPanel); }, 25000) &&
                waitUntil([] { return trace().contains("Panel started"); }, 10000) &&
                waitUntil([] { return !panelRect().isEmpty(); }, 5000);
        world->removeDesktopOpener();
    }
    static void TearDownTestSuite() {
        if (recorder->running()) {
            world->answer({QStringLiteral("yes")});
            platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
            recorder->waitForExit(15000);
        }
        delete recorder;
        delete world;
    }
    void SetUp() override { ASSERT_TRUE(ready) << recorder->output().toStdString(); }

    static QString recordingFolder() { return world->root() + QStringLiteral("/recordings"); }
    static QString trace() {
        return QString::fromUtf8(TempWorld::readFile(world->root() + QStringLiteral("/trace.log")));
    }
    static bool waitForTrace(const QString& text, qsizetype from, int milliseconds) {
        return waitUntil([&] { return trace().indexOf(text, from) >= 0; }, milliseconds);
    }
    // The panel's window on screen (empty while it is hidden).
    static QRect panelRect() {
        platform::X11Desktop desktop;
        for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
            if (w.title == kPanel && w.viewable && !w.hidden)
                return w.frame;
        return {};
    }
    // A click at a panel client point.
    static void click(QPoint at) {
        const QPoint screen = panelRect().topLeft() + at;
        xdotool(
            {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
    }
    static void clickButton(const QRect& r) { click(r.center()); }
    static QImage grabPanel() {
        const QRect r = panelRect();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The panel as the skin draws it with `pictures` over the background.
    static QImage expectedPanel(const std::vector<std::pair<QString, QRect>>& pictures) {
        QImage expected =
            PanelSkin::render(QStringLiteral("BASE"), 1).convertToFormat(QImage::Format_RGB32);
        QPainter painter(&expected);
        for (const auto& [name, rect] : pictures)
            painter.drawImage(rect.topLeft(), PanelSkin::render(name, 1));
        return expected;
    }
    // Mean difference per channel of one rectangle of two images.
    static double difference(const QImage& a, const QImage& b, const QRect& r) {
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * r.width() * r.height());
    }
    // Waits until the panel on screen shows `name` at `r` (over `under`, the
    // pictures it lies on).
    static void expectPicture(const QString& name, const QRect& r,
                              std::vector<std::pair<QString, QRect>> under = {}) {
        under.emplace_back(name, r);
        const QImage expected = expectedPanel(under);
        double last = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                last = difference(grabPanel(), expected, r);
                return last < 4.0;
            },
            3000))
            << name.toStdString() << " differs by " << last;
    }
    static bool recordingRuns(qsizetype from) { return trace().indexOf("RUNNING", from) >= 0; }

    static inline TempWorld* world = nullptr;
    static inline ProgramRunner* recorder = nullptr;
    static inline bool ready = false;
};

const QRect kRecord(4, 141, 45, 47);
const QRect kPlay(54, 142, 37, 47);
const QRect kGetVideo(233, 67, 30, 30);
const QRect kExit(313, 5, 14, 14);

} // namespace

// Borderless, 333 x 198 at its place, with every picture in place.
TEST_F(Panel, SitsAtItsPlaceWithEveryPicture) {
    const QRect r = panelRect();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(r.size(), QSize(recorder::kPanelWidth, recorder::kPanelHeight));
    EXPECT_EQ(r.topLeft(),
              QPoint(desktop.right() + 1 - 333 - 30, desktop.bottom() + 1 - 198 - 100));

    const QImage shot = grabPanel();
    shot.save(QDir::currentPath() + QStringLiteral("/panel-at-rest.png"));
    std::vector<std::pair<QString, QRect>> resting;
    for (const PanelControl& c : recorder::panelControls(false, recorder::kVolumeStart))
        resting.emplace_back(QString::fromLatin1(c.picture), c.rect);
    const QImage expected = expectedPanel(resting);
    for (const PanelControl& c : recorder::panelControls(false, recorder::kVolumeStart)) {
        if (c.id == 109)
            continue;
        SCOPED_TRACE(c.picture);
        EXPECT_LT(difference(shot, expected, c.rect), 4.0);
    }
    // The background around the controls, the status line aside.
    EXPECT_LT(difference(shot, expected, QRect(0, 0, 290, 30)), 4.0);
    EXPECT_LT(difference(shot, expected, QRect(0, 190, 300, 8)), 4.0);
}

TEST_F(Panel, GetVideoFindsThePlayingVideoAndShowsTheMarkers) {
    auto video = std::make_unique<regiontest::VideoWindow>(QRect(200, 150, 640, 360),
                                                           QStringLiteral("Clip player"));
    video->show();
    const QRect truth = regiontest::waitForMapped(*video);
    ASSERT_FALSE(truth.isEmpty());
    const qsizetype start = trace().size();
    xdotool({"mousemove", "520", "330", "click", "1"});
    ASSERT_TRUE(waitForTrace(QStringLiteral("Status: Clip player"), start, 10000))
        << trace().mid(start).toStdString();

    const qsizetype from = trace().size();
    platform::X11Desktop desktop;
    const int windowsBefore = desktop.processWindowFrames(recorder->process().processId()).size();
    clickButton(kGetVideo);
    ASSERT_TRUE(waitForTrace(QStringLiteral("MotionSearch: found"), from, 10000))
        << trace().mid(from).toStdString();
    // The marker window opens around the video.
    EXPECT_TRUE(waitUntil(
        [&] {
            return desktop.processWindowFrames(recorder->process().processId()).size() >
                   windowsBefore;
        },
        5000));
    // GetVideo again accepts the rectangle.
    const qsizetype beforeAccept = trace().size();
    clickButton(kGetVideo);
    EXPECT_TRUE(waitForTrace(QStringLiteral("Region window: Clip player"), beforeAccept, 5000))
        << trace().mid(beforeAccept).toStdString();
    video.release()->deleteLater(); // stays on screen for the recordings below
}

// Record, pause, resume and stop by clicks; the status window counts, the
// pictures follow, the panel answers at once all along.
TEST_F(Panel, RecordPauseResumeStopByClicks) {
    const qsizetype from = trace().size();
    clickButton(kRecord);
    ASSERT_TRUE(waitUntil([&] { return recordingRuns(from); }, 15000))
        << trace().mid(from).toStdString();
    ASSERT_TRUE(waitForTrace(QStringLiteral("Time: 00:00:02"), from, 8000))
        << trace().mid(from).toStdString();
    EXPECT_TRUE(trace().mid(from).contains(QStringLiteral("Status window:  Windows Media")) ||
                trace().mid(from).contains(QStringLiteral("Status window:")));

    // Responsive while recording: a message to the panel is answered quickly.
    qint64 slowest = 0;
    QElapsedTimer span;
    span.start();
    while (span.elapsed() < 3000) {
        QElapsedTimer one;
        one.start();
        platform::sendMessage(kPanel, platform::registerWindowMessage("Panel ping"), 0, 0);
        slowest = std::max(slowest, one.elapsed());
        waitUntil([] { return false; }, 50);
    }
    EXPECT_LT(slowest, 200) << "longest answer while recording, ms";
    RecordProperty("slowest_answer_ms", int(slowest));
    std::cout << "slowest answer while recording: " << slowest << " ms\n";

    grabPanel().save(QDir::currentPath() + QStringLiteral("/panel-recording.png"));
    expectPicture(QStringLiteral("STOP"), kRecord);
    expectPicture(QStringLiteral("PAUSE"), kPlay);

    const qsizetype beforePause = trace().size();
    clickButton(kPlay);
    ASSERT_TRUE(waitForTrace(QStringLiteral("Recording paused"), beforePause, 5000));
    waitUntil([] { return false; }, 2000);
    expectPicture(QStringLiteral("RESTART"), kPlay);
    const qsizetype beforeResume = trace().size();
    clickButton(kPlay);
    ASSERT_TRUE(waitForTrace(QStringLiteral("Recording resumed"), beforeResume, 5000));
    waitUntil([] { return false; }, 2000);

    clickButton(kRecord);
    ASSERT_TRUE(waitForTrace(QStringLiteral("Status: Recording Stopped"), beforeResume, 20000))
        << trace().mid(beforeResume).toStdString();
    expectPicture(QStringLiteral("RECORD"), kRecord);
    const QStringList files = QDir(recordingFolder()).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    const ProbeResult probe = probeFile(recordingFolder() + "/" + files.last());
    ASSERT_TRUE(probe.error.isEmpty()) << probe.error.toStdString();
    EXPECT_EQ(probe.formatName, QStringLiteral("asf"));
    ASSERT_NE(probe.video(), nullptr);
    EXPECT_GT(probe.duration, 4.0);
}

// Every click counts: a second click on Record right after the first stops
// the recording the first one started, and the button is back to Record.
TEST_F(Panel, RecordClickedTwiceRecordsAndStops) {
    const qsizetype from = trace().size();
    const QStringList before = QDir(recordingFolder()).entryList(QDir::Files);
    clickButton(kRecord);
    clickButton(kRecord);
    ASSERT_TRUE(waitForTrace(QStringLiteral("Status: Recording Stopped"), from, 20000))
        << trace().mid(from).toStdString();
    EXPECT_TRUE(recordingRuns(from));
    EXPECT_EQ(QDir(recordingFolder()).entryList(QDir::Files).size(), before.size() + 1);
    expectPicture(QStringLiteral("RECORD"), kRecord);
}

// With `Hide` set, Ctrl+F12 starts (the panel hides) and stops, Ctrl+F11
// pauses and resumes.
TEST_F(Panel, HotKeysWhileThePanelHides) {
    const qsizetype from = trace().size();
    xdotool({"key", "ctrl+F12"});
    ASSERT_TRUE(waitUntil([&] { return recordingRuns(from); }, 15000))
        << trace().mid(from).toStdString();
    EXPECT_TRUE(waitUntil([] { return panelRect().isEmpty(); }, 5000)) << "the panel hides";
    waitUntil([] { return false; }, 2000);
    const qsizetype beforePause = trace().size();
    const auto ctrlF11 = [] { xdotool({"key", "ctrl+F11"}); };
    EXPECT_TRUE(pressAndWait(ctrlF11, [&] {
        return trace().indexOf(QStringLiteral("Recording paused"), beforePause) >= 0;
    }));
    waitUntil([] { return false; }, 2000);
    EXPECT_TRUE(pressAndWait(ctrlF11, [&] {
        return trace().indexOf(QStringLiteral("Recording resumed"), beforePause) >= 0;
    }));
    waitUntil([] { return false; }, 2000);
    const qsizetype beforeStop = trace().size();
    ASSERT_TRUE(pressAndWait(
        [] {
            xdotool({"key", "ctrl+F12"});
        },
        [&] {
            return trace().indexOf(QStringLiteral("Status: Recording Stopped"), beforeStop) >= 0;
        },
        60000))
        << trace().mid(beforeStop).toStdString();
    EXPECT_TRUE(waitUntil([] { return !panelRect().isEmpty(); }, 5000)) << "the panel returns";
    const QStringList files = QDir(recordingFolder()).entryList(QDir::Files, QDir::Time);
    ASSERT_FALSE(files.isEmpty());
    const ProbeResult probe = probeFile(recordingFolder() + "/" + files.first());
    EXPECT_TRUE(probe.error.isEmpty()) << probe.error.toStdString();
    // Two stretches of two seconds around the pause, and what the presses took.
    EXPECT_GT(probe.duration, 4.0);
}

// The still button: a second later the panel steps aside, a picture of the
// capture area is written, and the panel is back. A second press a few
// seconds later leaves both pictures whole, and nothing else in the folder.
TEST_F(Panel, StillButtonTwiceSavesTwoWholePictures) {
    const QString still = recordingFolder() + QStringLiteral("/Still");
    auto files = [&] { return QDir(still).entryInfoList(QDir::Files, QDir::Name); };
    const qsizetype before = files().size();
    for (int press = 1; press <= 2; ++press) {
        clickButton(QRect(151, 142, 30, 30));
        EXPECT_TRUE(waitUntil([&] { return files().size() >= before + press; }, 8000))
            << "press " << press << ": " << trace().right(2000).toStdString();
        // Back once the picture is taken and its graph is stopped.
        EXPECT_TRUE(waitUntil([] { return !panelRect().isEmpty(); }, 5000)) << "the panel returns";
    }
    const QFileInfoList made = files();
    ASSERT_EQ(made.size(), before + 2);
    for (const QFileInfo& f : made) {
        EXPECT_GT(f.size(), 0) << f.fileName().toStdString() << " is empty";
        const QImage picture(f.filePath());
        EXPECT_FALSE(picture.isNull()) << f.fileName().toStdString() << " is not a whole picture";
    }
}

// The help menu opens the still-picture folder with the desktop's handler.
TEST_F(Panel, HelpMenuOpensTheStillFolder) {
    QFile::remove(world->openedLog());
    click(QPoint(319, 184));
    // The menu's mnemonic, pressed again should the menu not be up yet.
    bool opened = false;
    for (int i = 0; i < 8 && !opened; ++i) {
        xdotool({"key", "s"});
        opened = waitUntil([] { return !world->opened().isEmpty(); }, 1000);
    }
    ASSERT_TRUE(opened) << trace().right(1500).toStdString();
    EXPECT_EQ(world->opened(), QStringList{recordingFolder() + QStringLiteral("/Still")});
    EXPECT_TRUE(world->shownMessages().isEmpty()) << world->shownMessages().join('|').toStdString();
}

// A press on a free spot drags the panel; a press in the button row does not.
TEST_F(Panel, DraggedByAFreeSpot) {
    const QRect start = panelRect();
    auto drag = [](QPoint from, QPoint by) {
        xdotool(
            {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int step = 1; step <= 5; ++step) {
            const QPoint at = from + by * step / 5;
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        }
        xdotool({"mouseup", "1"});
    };
    drag(start.topLeft() + QPoint(200, 20), QPoint(-300, -200));
    EXPECT_TRUE(waitUntil(
        [&] { return panelRect().topLeft() == start.topLeft() - QPoint(300, 200); }, 3000))
        << panelRect().x() << "," << panelRect().y();
    const QRect moved = panelRect();
    // Between the transport buttons nothing drags.
    drag(moved.topLeft() + QPoint(200, 165), QPoint(-100, 0));
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(panelRect().topLeft(), moved.topLeft());
    drag(moved.topLeft() + QPoint(200, 20), QPoint(300, 200));
    EXPECT_TRUE(waitUntil([&] { return panelRect().topLeft() == start.topLeft(); }, 3000));
}

// Dragging the knob sets the speakers' volume; past the left end it is silence.
TEST_F(Panel, VolumeKnobSetsTheSpeakersVolume) {
    const QPoint origin = panelRect().topLeft();
    auto drag = [&](int toX) {
        const int knob = recorder::kVolumeStart;
        xdotool({"mousemove", QString::number(origin.x() + knob), QString::number(origin.y() + 162),
                 "mousedown", "1"});
        for (int x = knob; x != toX; x += (toX > x ? 1 : -1) * std::min(8, std::abs(toX - x)))
            xdotool(
                {"mousemove", QString::number(origin.x() + x), QString::number(origin.y() + 162)});
        xdotool({"mousemove", QString::number(origin.x() + toX), QString::number(origin.y() + 162),
                 "mouseup", "1"});
    };
    drag(255);
    double level = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            return platform::media::getDefaultSinkVolume(level) && std::abs(level - 0.25) < 0.01;
        },
        3000))
        << level;
    // Back to 255 first: the knob is only taken where it is.
    xdotool({"mousemove", QString::number(origin.x() + 255), QString::number(origin.y() + 162),
             "mousedown", "1", "mousemove", QString::number(origin.x() + 232),
             QString::number(origin.y() + 162), "mouseup", "1"});
    EXPECT_TRUE(waitUntil(
        [&] { return platform::media::getDefaultSinkVolume(level) && level < 0.001; }, 3000))
        << level;
    expectPicture(QStringLiteral("VOL_SLIDER"), recorder::volumeKnobRect(230),
                  {{QStringLiteral("VOL_HORIZ"), QRect(226, 160, 97, 7)}});
    platform::media::setDefaultSinkVolume(1.0, 1.0);
}

// Closing during a recording asks once; the second close ends the program
// and the recording is a complete file.
TEST_F(Panel, CloseDuringARecordingAsksOnce) {
    const qsizetype from = trace().size();
    clickButton(kRecord);
    ASSERT_TRUE(waitUntil([&] { return recordingRuns(from); }, 15000));
    EXPECT_FALSE(panelRect().isEmpty()) << "a click start keeps the panel up";
    waitForTrace(QStringLiteral("Time: 00:00:02"), from, 8000);
    world->clearShownMessages();
    clickButton(kExit);
    ASSERT_TRUE(waitUntil([] { return !world->shownMessages().isEmpty(); }, 5000))
        << trace().mid(from).toStdString();
    EXPECT_EQ(world->shownMessages(),
              QStringList{QStringLiteral("Recording is active. Please stop recording.")});
    EXPECT_TRUE(recorder->running());
    clickButton(kExit);
    EXPECT_EQ(recorder->waitForExit(20000), 0);
    EXPECT_EQ(world->shownMessages().size(), 1);
    QStringList files = QDir(recordingFolder()).entryList(QDir::Files, QDir::Time);
    ASSERT_FALSE(files.isEmpty());
    const ProbeResult probe = probeFile(recordingFolder() + "/" + files.first());
    EXPECT_TRUE(probe.error.isEmpty()) << probe.error.toStdString();
    EXPECT_GT(probe.duration, 1.5);
}
