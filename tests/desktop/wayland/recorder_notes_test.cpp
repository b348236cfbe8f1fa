// The recorder program on a Wayland desktop, for what the desktop has no way
// to do: the global hot keys (the test desktop's portal has no global
// shortcuts), the theme switcher and the finder's picked-window rules are
// each told once in the run, with no box that waits, and the program goes
// on: GetVideo finds a video of the desktop itself, with no picked window,
// press after press. A window of its own that lies over the rectangle
// leaves the picture while it records, though sway keeps a window it is
// asked to minimise where it is. Run inside scripts/with-desktop --wayland.
#include "waylandwindow.h"

#include "platform/bus/windowbus.h"
#include "platform/capture/capturebackend.h"
#include "platform/desktop/x11desktop.h"
#include "tests/support/programrunner.h"
#include "tests/support/runningrecorder.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <iostream>
#include <optional>

using namespace testsupport;

namespace {

const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");
const QString kHints = QStringLiteral("Pellora Video - Hints");

int settingValue(const QByteArray& file, const char* key) {
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().toInt();
    return -1;
}

class WaylandRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::capture::currentSessionKind(), platform::capture::SessionKind::Wayland)
            << "needs the Wayland test desktop (scripts/with-desktop --wayland)";
        // The first-run settings without the welcome dialog; the panel hides
        // while recording (so the hot keys are registered) and the theme
        // switcher is asked for at every start.
        QByteArray settings = TempWorld::readFile(builtProgramFolder() + "/Settings.ini");
        settings.replace("\r\nShowStart: 1\r\n", "\r\nShowStart: 0\r\n");
        settings.replace("\r\nHide: 0\r\n", "\r\nHide: 1\r\n");
        ASSERT_TRUE(settings.contains("\r\nBasicTheme: 2\r\n"));
        QDir().mkpath(world.dataFolder());
        ASSERT_TRUE(
            TempWorld::writeFile(world.dataFolder() + QStringLiteral("/Settings.ini"), settings));
        recorder =
            std::make_unique<ProgramRunner>(QStringLiteral("PelloraVideo"), QStringList{}, world);
        ASSERT_TRUE(waitUntil([] { return platform::findWindow(kPanel); }, 25000))
            << recorder->output().toStdString();
    }
    void TearDown() override {
        platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
        if (recorder)
            recorder->waitForExit(10000);
    }

    QString trace() const {
        QFile f(world.root() + QStringLiteral("/trace.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int traced(const QString& start) const {
        int n = 0;
        for (const QString& line : trace().split(u'\n'))
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    // The hints window as the desktop's X server lists it; none while it is
    // hidden.
    static std::optional<platform::DesktopWindowInfo> hintsWindow() {
        platform::X11Desktop desktop;
        for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
            if (w.title == kHints)
                return w;
        return std::nullopt;
    }
    static bool hintsShown() {
        const std::optional<platform::DesktopWindowInfo> w = hintsWindow();
        return w && w->viewable;
    }
    void pressGetVideo() {
        ASSERT_TRUE(platform::postMessage(
            kPanel, platform::registerWindowMessage(QStringLiteral("GetVideo button")), 0, 0));
    }

    TempWorld world;
    std::unique_ptr<ProgramRunner> recorder;
};

TEST_F(WaylandRecorder, WhatTheDesktopCannotDoIsToldOnceAndGetVideoSearchesTheWholeScreen) {
    // Start-up: the hot keys and the theme switcher.
    ASSERT_TRUE(waitUntil(
        [&] { return traced("Hot keys: Hot keys") == 1 && traced("Theme switcher: ") == 1; },
        20000))
        << trace().toStdString();
    // The notes are in the hints window, which the user closes when read.
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(kHints); }, 5000));
    platform::postMessage(kHints, platform::WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitUntil([] { return !platform::findWindow(kHints); }, 5000));

    // Away from the panel (bottom right).
    const QRect where(560, 60, 480, 270);
    WaylandWindow video(where, WaylandWindow::Picture::Moving);
    ASSERT_TRUE(video.waitUntilPlaced()) << video.error().toStdString();

    // Nothing is picked (the desktop's own windows are not listed), and
    // GetVideo searches all the same: found where the video plays.
    pressGetVideo();
    ASSERT_TRUE(waitUntil([&] { return traced("MotionSearch: found") == 1; }, 30000))
        << trace().toStdString();
    const QByteArray saved =
        TempWorld::readFile(world.dataFolder() + QStringLiteral("/Settings.ini"));
    EXPECT_NEAR(settingValue(saved, "xTop: "), where.x(), 4);
    EXPECT_NEAR(settingValue(saved, "yTop: "), where.y(), 4);
    EXPECT_NEAR(settingValue(saved, "xBottom: "), where.x() + where.width(), 4);
    EXPECT_NEAR(settingValue(saved, "yBottom: "), where.y() + where.height(), 4);

    // The next press accepts the marker where one is open; a new search
    // then finds the video again.
    pressGetVideo();
    if (!waitUntil([&] { return traced("MotionSearch: started") == 2; }, 3000))
        pressGetVideo();
    ASSERT_TRUE(waitUntil([&] { return traced("MotionSearch: found") == 2; }, 30000))
        << trace().toStdString();

    EXPECT_EQ(traced("Hot keys: the desktop's global shortcuts unavailable"), 1)
        << trace().toStdString();
    EXPECT_EQ(traced("Hot keys: Hot keys Ctrl+F12 and Ctrl+F11 are not available"), 1);
    EXPECT_EQ(traced("Theme switcher: "), 1) << trace().toStdString();
    EXPECT_EQ(traced("GetVideo: "), 1) << trace().toStdString();
    EXPECT_EQ(world.shownMessages(), QStringList());
    std::cout << trace().toStdString();
}

TEST_F(WaylandRecorder, ItsOwnWindowOverTheRectangleLeavesThePictureWhileItRecords) {
    // sway centres the hints window; the rectangle is where it stands.
    ASSERT_TRUE(waitUntil(hintsShown, 10000)) << trace().toStdString();
    const QRect frame = hintsWindow()->frame;
    const QString settingsPath = world.dataFolder() + QStringLiteral("/Settings.ini");
    setSettings(settingsPath, {{"xTop: ", QString::number(frame.left())},
                               {"yTop: ", QString::number(frame.top())},
                               {"xBottom: ", QString::number(frame.left() + frame.width() / 2 * 2)},
                               {"yBottom: ", QString::number(frame.top() + frame.height() / 2 * 2)},
                               {"Protocol: ", QStringLiteral("7")}});
    const auto record = [] {
        platform::sendMessage(kPanel, platform::registerWindowMessage("WM_RECORD_STOP_STR"), 0, 0);
    };
    record();
    ASSERT_TRUE(waitUntil([&] { return trace().contains("RUNNING"); }, 20000))
        << trace().toStdString();
    // Not drawn while the recording runs: unmapped, not only marked minimised.
    EXPECT_FALSE(hintsShown());
    record();
    ASSERT_TRUE(waitUntil([&] { return traced("Status: Recording Stopped: ") == 1; }, 20000))
        << trace().toStdString();
    EXPECT_TRUE(waitUntil(hintsShown, 5000)) << "the hints window is not back after the stop";
    EXPECT_EQ(world.shownMessages(), QStringList());
}

} // namespace
