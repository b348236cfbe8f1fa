// The main job's script on the Wayland desktop it runs inside: the playing
// video in a window of the Wayland desktop itself and in one of its X
// server, found by GetVideo and recorded through the desktop's screen
// sharing; what it prints is checked against the files.

#include "mainjobrun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <ostream>

namespace {

using namespace mainjobtest;

struct WaylandCase {
    const char* label;
    const char* window;
    const char* format;
    Recorded recorded;
};

void PrintTo(const WaylandCase& c, std::ostream* os) {
    *os << c.label;
}

class WaylandMainJob : public ::testing::TestWithParam<WaylandCase> {};

TEST_P(WaylandMainJob, RecordsThePlayingVideoAndSaysWhatItRecorded) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("SWAYSOCK"))
        << "needs the Wayland test desktop (scripts/with-desktop --wayland)";
    const WaylandCase& c = GetParam();
    // Already inside the desktop the script would otherwise start.
    qputenv("PELLORA_MAINJOB_DESKTOP", "wayland");
    QTemporaryDir out;
    const ScriptRun run =
        runMainJob({QStringLiteral("--wayland"), QStringLiteral("--window"),
                    QLatin1String(c.window), QStringLiteral("--seconds"), QStringLiteral("5"),
                    QStringLiteral("--out"), out.path(), QLatin1String(c.format)},
                   out.path());
    expectRecordedAsSaid(run, out.path(), c.recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WaylandMainJob,
    ::testing::Values(
        WaylandCase{"NativeWindowMp4", "native", "mp4", {".mp4", "h264", "aac", 16}},
        WaylandCase{"XWaylandWindowMpeg2", "xwayland", "mpeg2", {".mpg", "mpeg2video", "mp2", 8}}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
