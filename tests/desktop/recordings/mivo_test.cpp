// The MPEG player plays the file it is given in a window of its own.

#include "platform/bus/windowbus.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace testsupport;

TEST(Mivo, PlaysTheGivenFileToItsEnd) {
    TempWorld world;
    const QString file = world.root() + QStringLiteral("/clip one.mpg");
    // ffmpeg makes a 2 s 320x240 MPEG-2 clip; the file name holds a space, so the path must reach
    // the player as a single argument.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "mpeg2video", file}),
        0);
    ProgramRunner mivo(QStringLiteral("Mivo"), {file}, world);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Mivo")); }, 10000));
    const auto trace = [&] {
        return QString::fromUtf8(TempWorld::readFile(world.root() + "/trace.log"));
    };
    // The player writes trace.log in the world's root; it must log "playing" and then "end of"
    // with the full path, and 15 s leaves ample room past the 2 s clip.
    EXPECT_TRUE(waitUntil([&] { return trace().contains("playing " + file); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return trace().contains("end of " + file); }, 15000))
        << trace().toStdString();
    // The window is closed by posting WM_CLOSE to its title, and the player must then exit with
    // code 0.
    platform::postMessage(QStringLiteral("Mivo"), platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(mivo.waitForExit(10000), 0);
}

TEST(Mivo, StartsWithoutAFile) {
    TempWorld world;
    // Without any argument, the player must still open its window and close cleanly.
    ProgramRunner mivo(QStringLiteral("Mivo"), {}, world);
    ASSERT_TRUE(waitUntil([] { return platform::findWindow(QStringLiteral("Mivo")); }, 10000));
    platform::postMessage(QStringLiteral("Mivo"), platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(mivo.waitForExit(10000), 0);
}
