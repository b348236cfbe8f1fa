// The recorder's small windows, drawn off screen.

#include "recorder/core/windows/aboutdlg.h"
#include "recorder/core/windows/mainwindow.h"
#include "recorder/core/windows/splashdlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

using namespace recorder;

TEST(RecorderWindows, AboutBoxNamesTheVersion) {
    CAboutDlg about;
    // The version text is found through the label's object name, so renaming that object breaks
    // the lookup even when the text is right.
    auto* text = about.findChild<QLabel*>(QStringLiteral("1148"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(
        QStringLiteral("Pellora Video Capture version 7.1.1 - 09.27.13\n\n")));
}

// The first dialog runs out its own timer. The 1900 to 4000 ms bounds leave room around the two
// seconds on a slow machine.
TEST(RecorderWindows, SplashStaysAboutTwoSecondsOrUntilClicked) {
    {
        SplashDlg splash;
        EXPECT_EQ(splash.size(), QSize(425, 159));
        auto* picture = splash.findChild<QLabel*>();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull()) << "the SPLASH picture is built in";
        QElapsedTimer clock;
        clock.start();
        splash.exec();
        EXPECT_GE(clock.elapsed(), 1900);
        EXPECT_LE(clock.elapsed(), 4000);
    }
    SplashDlg splash;
    // The click comes from a timer 100 ms in, because exec blocks this thread; the press has to
    // arrive while the dialog's own event loop runs.
    QTimer::singleShot(100, &splash, [&] {
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&splash, &click);
    });
    QElapsedTimer clock;
    clock.start();
    splash.exec();
    EXPECT_LT(clock.elapsed(), 1000);
    // After a click, the picture label is deleted before the dialog closes, so no QLabel child is
    // left.
    EXPECT_EQ(splash.findChild<QLabel*>(), nullptr) << "the picture goes first";
}

TEST(RecorderWindows, FilterRegistrationState) {
    struct Case {
        const char* registered;
        int state;
    } cases[] = {
        {"", 0},
        {"/opt/other/Bin/PelloraFilters", 2},
        {"/media/stick/app/Bin/PelloraFilters", 1},
        {"/media/stick/app/PELLORA VIDEO CAPTURE/Bin/PelloraFilters", 0},
    };
    // The registered path is judged against the app folder. Empty gives 0, a path elsewhere gives
    // 2, app/Bin gives 1 and app/PELLORA VIDEO CAPTURE/Bin gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::filterStateFor(QString::fromLatin1(c.registered),
                                             QStringLiteral("/media/stick/app")),
                  c.state)
            << c.registered;
}
