// The converter's window is brought forward once it shows up.

#include "platform/bus/windowbus.h"
#include "recorder/recordings/converterhandoff.h"
#include "tests/support/programrunner.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>

#include <memory>

namespace {

// A converter window that notes what it is told.
struct ConverterWindow : platform::WindowHandler {
    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64) override {
        told << QStringLiteral("%1 %2").arg(platform::messageWireName(message)).arg(wParam);
        return 0;
    }
    QStringList told;
};

} // namespace

TEST(ConverterBringForward, RestoresTheWindowWhenItAppearsAndSetsItNotTopmost) {
    ConverterWindow window;
    std::unique_ptr<platform::OwnedTitle> title;
    // The converter's main window shows up a little after the hand-off.
    QTimer::singleShot(1500, [&] {
        title = std::make_unique<platform::OwnedTitle>(QStringLiteral("Dexlin"), &window);
    });
    recorder::bringDexlinForward();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.told.size() >= 2; }, 10000));
    EXPECT_EQ(window.told, (QStringList{"WM_SHOWWINDOW 9", "WM_SETZORDER -2"}));
}
