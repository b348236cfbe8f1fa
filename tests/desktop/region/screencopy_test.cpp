// Screen copies as the search compares them: 32 bits per pixel, blue first,
// the bottom line first, masked rectangles blank.

#include "platform/capture/x11backend.h"
#include "platform/desktop/x11desktop.h"
#include "tests/desktop/region/testwindows.h"
#include "tests/support/programrunner.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

namespace {

// Red on the top half, blue on the bottom half.
class TwoColours : public QWidget {
public:
    explicit TwoColours(const QRect& at) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setGeometry(at);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, width(), height() / 2, QColor(255, 0, 0));
        p.fillRect(0, height() / 2, width(), height() - height() / 2, QColor(0, 0, 255));
    }
};

} // namespace

TEST(ScreenCopy, BottomUpBlueFirstWithMasks) {
    platform::X11Desktop desktop;
    ASSERT_TRUE(desktop.ok());
    platform::capture::X11ScreenCopier copy(desktop);
    EXPECT_TRUE(copy.sharedMemory());
    TwoColours window(QRect(300, 200, 200, 100));
    window.show();
    const QRect at = regiontest::waitForMapped(window);
    ASSERT_EQ(at, QRect(300, 200, 200, 100));

    const QRect area(300, 200, 200, 100);
    std::vector<std::uint32_t> frame(std::size_t(area.width() * area.height()), 0xDEADBEEF);
    // Painted by now?
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            copy.copy(area, frame.data());
            return (frame[0] & 0xFFFFFF) == 0x0000FF && (frame.back() & 0xFFFFFF) == 0xFF0000;
        },
        3000))
        << std::hex << frame[0] << " " << frame.back();
    // Row 0 is the bottom line (blue: byte 0 is blue), the last row the top (red).
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    EXPECT_EQ(bytes[0], 255); // blue
    EXPECT_EQ(bytes[2], 0);   // red
    const auto* top = reinterpret_cast<const std::uint8_t*>(&frame[std::size_t(99 * 200)]);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 255);

    // A masked rectangle (here the window's top-left 10 x 5) reads as 0.
    ASSERT_EQ(copy.copy(area, frame.data(), {QRect(300, 200, 10, 5), QRect(0, 0, 5, 5)}),
              platform::capture::kScreenCopyOk);
    EXPECT_EQ(frame[std::size_t(99 * 200)], 0u);     // top line, column 0
    EXPECT_EQ(frame[std::size_t(95 * 200 + 9)], 0u); // fifth line from the top, column 9
    EXPECT_NE(frame[std::size_t(94 * 200)] & 0xFFFFFF, 0u);
    EXPECT_NE(frame[std::size_t(99 * 200 + 10)] & 0xFFFFFF, 0u);

    // An area off the screen is refused.
    EXPECT_EQ(copy.copy(QRect(1900, 1000, 200, 100), frame.data()),
              platform::capture::kScreenCopyFailed);
}
