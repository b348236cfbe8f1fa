// The clock face program on the X server of a Wayland desktop (XWayland),
// which keeps no picture of its root window: the window still says it is
// ready, and the desktop's shared screen shows the wall clock in it.
// Run inside scripts/with-desktop --wayland.
#include "platform/capture/capturebackend.h"
#include "tests/support/clockface.h"
#include "tests/support/clockwindow.h"
#include "tests/support/programrunner.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace platform::capture;

TEST(ClockFaceOnXWayland, IsReadyAndTheSharedScreenShowsTheClock) {
    ASSERT_EQ(currentSessionKind(), SessionKind::Wayland)
        << "needs the Wayland test desktop (scripts/with-desktop --wayland)";
    // In the middle of the screen: sway centres the X windows it floats.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size(320, 180);
    const QRect where(
        QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2), size);
    testsupport::ClockFaceWindow clock(where);
    ASSERT_TRUE(clock.waitReady()) << "the clock face did not say it is ready";

    std::unique_ptr<ScreenCopier> copier = captureBackend().makeCopier();
    ASSERT_NE(copier, nullptr);
    std::vector<std::uint32_t> pixels(std::size_t(size.width()) * std::size_t(size.height()));
    std::optional<qint64> shown;
    qint64 asked = 0, copied = 0;
    // The shared screen's pictures come a moment after the window shows.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            asked = testsupport::wallClockMs();
            if (copier->copy(where, pixels.data()) != kScreenCopyOk)
                return false;
            copied = testsupport::wallClockMs();
            // Bottom-up rows of 32-bit pixels into a top-down picture.
            QImage frame(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(frame.scanLine(y),
                            pixels.data() + std::size_t(size.height() - 1 - y) * size.width(),
                            std::size_t(size.width()) * 4);
            shown = testsupport::readClockFace(frame, copied);
            return shown.has_value();
        },
        5000))
        << "the shared screen shows no clock where the window is";
    ASSERT_TRUE(shown.has_value());
    // A copy shows the clock of a moment shortly before it came back.
    EXPECT_LE(*shown, copied);
    EXPECT_GE(*shown, asked - 2000);
}
