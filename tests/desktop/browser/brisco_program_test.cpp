// Brisco started as a program, against pages served on loopback: the first
// page and its title, the settings file at first start, the window's place
// kept from one start to the next, and what the screen shows.

#include "browser/browsersettings.h"
#include "loopbackserver.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"
#include "xwindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>
#include <sys/stat.h>

using namespace testsupport;
using browsertest::LoopbackServer;
using browsertest::XWindows;

namespace {

// Runs the browser as a separate process through ProgramRunner inside a TempWorld home, serves its
// pages from a LoopbackServer and watches its window through XWindows. SetUp checks for a display,
// an X connection and a listening server, then registers two pages. start() changes the engine's
// environment only while the process is being launched and then restores it. Each test waits for
// the window by its exact title, closes it through the window manager, and reads the settings file
// the program wrote on exit. From that file it checks the first-start template, the opening page,
// the stored window place, or the messages shown when the data folder cannot be made. kWindowWait
// is in milliseconds.
constexpr int kWindowWait = 60000; // the page engine's first start can be slow

// The exact bytes a first start must write, CRLF line ends included, compared byte for byte; both
// keys are present with empty values.
const QByteArray kTemplate = "Brisco Settings -- Do not delete or alter\r\n"
                             "*****************************************************\r\n"
                             "OpenUrl: \r\n"
                             "wndPos: \r\n"
                             "*****************************************************\r\n"
                             "Brisco by Norwend.\r\n";

// gtest builds a fresh fixture for each test, so every test gets its own temporary home, server
// port and X connection; the members are built before SetUp runs, which is why SetUp can simply
// check them.
class BriscoProgram : public ::testing::Test {
protected:
    // An ASSERT here stops the test before its body when the desktop is missing; each page gets
    // its own solid colour so the screen check can count pixels of one of them.
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs scripts/with-desktop";
        ASSERT_TRUE(x.connected());
        ASSERT_TRUE(server.listening());
        server.setPage(QStringLiteral("/first.html"),
                       LoopbackServer::page(QStringLiteral("First Page"), QStringLiteral("#1e90ff"),
                                            QStringLiteral("<h1>First</h1>")));
        server.setPage(
            QStringLiteral("/opening.html"),
            LoopbackServer::page(QStringLiteral("Opening Page"), QStringLiteral("#ffa500")));
    }

    // The tests expect the program to use this folder under the temporary home;
    // DataFolderThatCannotBeMade blocks it by putting a file at this path.
    QString folder() const { return world.home() + QStringLiteral("/.local/share/Vantor"); }
    QString settingsPath() const { return folder() + QStringLiteral("/settings_br.ini"); }

    // Starts the browser as the recorder would, by its name in the program
    // folder. The page engine's needs when run as the superuser are left to
    // the program: no sandbox switch, and a runtime folder others can enter.
    std::unique_ptr<ProgramRunner> start(const QStringList& arguments) {
        // The runtime folder given to the program is made enterable by others (0755); mkpath also
        // succeeds when the folder already exists.
        const QString open = world.root() + QStringLiteral("/runtime-open");
        QDir().mkpath(open);
        ::chmod(QFile::encodeName(open).constData(), 0755);
        // qgetenv gives a null array for an unset variable, so the restore below can tell unset
        // apart from set but empty.
        const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // Both variables are changed only while the ProgramRunner is being built, so the child
        // starts with them while the rest of this process keeps its old values.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        auto program =
            std::make_unique<ProgramRunner>(QStringLiteral("iexplore"), arguments, world);
        // The sandbox switch is put back only if it was set before.
        if (!sandbox.isNull())
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
        qputenv("XDG_RUNTIME_DIR", runtime);
        return program;
    }

    // Polls XWindows::find until a managed window has exactly this title or kWindowWait ms pass;
    // the lambda stores the id as a side effect so it survives the wait, and 0 on timeout is what
    // callers ASSERT against.
    xcb_window_t waitForWindow(const QString& title) {
        xcb_window_t window = 0;
        waitUntil([&] { return (window = x.find(title)) != 0; }, kWindowWait);
        return window;
    }

    // Closes the window with its close box; the program's exit code.
    int closeAndWait(ProgramRunner& program, xcb_window_t window) {
        // The request goes to the window manager as a pager's close, not as a click inside the
        // window; the program then has 15 s to exit.
        x.close(window);
        return program.waitForExit(15000);
    }

    // Parsed with the browser's own parser, so the tests compare fields rather than raw bytes.
    browser::BrowserSettings storedSettings() const {
        return browser::parseSettings(TempWorld::readFile(settingsPath()));
    }

    // Declared first, so the temporary home is built before the server and the X connection and
    // removed after them.
    TempWorld world;
    LoopbackServer server;
    XWindows x;
};

TEST_F(BriscoProgram, StartedByAProgramShowsItsAddress) {
    // -u gives the address and -w is passed along with it; with both, the page at -u must open and
    // be the server's first request.
    auto program = start({"-u", server.url(QStringLiteral("/first.html")), "-w", "x"});
    const xcb_window_t window = waitForWindow(QStringLiteral("First Page - Brisco"));
    // On timeout, the program's captured output is printed to show why.
    ASSERT_NE(window, 0u) << program->output().toStdString();
    EXPECT_EQ(server.requests().value(0), QStringLiteral("/first.html"));

    // First start: the data folder and the empty template.
    EXPECT_EQ(TempWorld::readFile(settingsPath()), kTemplate);

    // The screen shows the page: its colour fills the window below the toolbar.
    const QRect frame = x.frame(window);
    QImage shot;
    const QColor page(0x1e, 0x90, 0xff);
    // Share of pixels in the frame that exactly equal the page colour; a null grab counts as 0.
    // For example, a 1000x700 frame needs more than 420000 matching pixels to pass 0.6. Each call
    // also keeps its grab in shot.
    const auto pageShare = [&] {
        shot = x.grab(frame);
        if (shot.isNull())
            return 0.0;
        qint64 same = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int col = 0; col < shot.width(); ++col)
                same += shot.pixelColor(col, y) == page;
        return double(same) / (double(shot.width()) * shot.height());
    };
    // Retried for up to 20 s because painting can lag behind the title.
    EXPECT_TRUE(waitUntil([&] { return pageShare() > 0.6; }, 20000)) << pageShare();
    // Saved next to the test binary; it is the last grab taken during the wait.
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/brisco-screenshot.png"));

    // A normal close must exit with 0 and store the frame measured above as x,y,width,height.
    EXPECT_EQ(closeAndWait(*program, window), 0);
    EXPECT_EQ(storedSettings().WindowPlacement, QStringLiteral("%1,%2,%3,%4")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height()));
}

// Started with -u but without -w, the program ignores the address. With an opening page stored it
// opens that page, and with none it opens its home page; the stored page is unchanged after
// closing.
TEST_F(BriscoProgram, WithoutTitleOpensTheOpeningPageOrHome) {
    struct Case {
        QString openingPage;
        QString title;
    } cases[] = {
        {server.url(QStringLiteral("/opening.html")), QStringLiteral("Opening Page - Brisco")},
        {QString(), QStringLiteral("Brisco Home - Brisco")},
    };
    for (const Case& c : cases) {
        // The file is rewritten on each round, so the second round starts with no opening page
        // rather than with what the first round saved.
        QDir().mkpath(folder());
        TempWorld::writeFile(settingsPath(), browser::settingsText({c.openingPage, {}}));
        auto program = start({"-u", server.url(QStringLiteral("/first.html"))});
        const xcb_window_t window = waitForWindow(c.title);
        ASSERT_NE(window, 0u) << c.title.toStdString() << program->output().toStdString();
        // requests() holds every path asked for in this test, so this check covers both rounds.
        EXPECT_FALSE(server.requests().contains(QStringLiteral("/first.html")));
        EXPECT_EQ(closeAndWait(*program, window), 0);
        EXPECT_EQ(storedSettings().OpeningPage, c.openingPage);
    }
}

TEST_F(BriscoProgram, WindowPlaceKeptFromOneStartToTheNext) {
    // Round 0 restores the stored place and writes it back unchanged on closing. Round 1 restores
    // what round 0 wrote, then minimises the window before closing, and the program then writes
    // 0,0,0,0.
    const QRect place(200, 150, 700, 500);
    QDir().mkpath(folder());
    TempWorld::writeFile(settingsPath(),
                         browser::settingsText({{}, QStringLiteral("200,150,700,500")}));
    const QStringList arguments{"-u", server.url(QStringLiteral("/first.html")), "-w", "x"};
    const QString title = QStringLiteral("First Page - Brisco");

    // Restored, stored again on closing, restored at the next start.
    for (int round = 0; round < 2; ++round) {
        auto program = start(arguments);
        const xcb_window_t window = waitForWindow(title);
        ASSERT_NE(window, 0u) << program->output().toStdString();
        // Polled because the window manager can move the window after mapping it; on failure the
        // last frame is printed.
        EXPECT_TRUE(waitUntil([&] { return x.frame(window) == place; }, 10000))
            << "round " << round << ": " << x.frame(window).x() << "," << x.frame(window).y() << " "
            << x.frame(window).width() << "x" << x.frame(window).height();
        if (round == 0) {
            EXPECT_EQ(closeAndWait(*program, window), 0);
            EXPECT_EQ(storedSettings().WindowPlacement, QStringLiteral("200,150,700,500"));
            continue;
        }
        // Closed while minimised: no place is kept.
        x.minimize(window);
        // Minimising goes through the window manager, so the test waits until _NET_WM_STATE
        // reports the window hidden before closing it.
        ASSERT_TRUE(waitUntil([&] { return x.minimized(window); }, 10000));
        EXPECT_EQ(closeAndWait(*program, window), 0);
        EXPECT_EQ(storedSettings().WindowPlacement, QStringLiteral("0,0,0,0"));
    }
}

TEST_F(BriscoProgram, DataFolderThatCannotBeMade) {
    // A file where the folder belongs: each step says so, the browser still works.
    TempWorld::writeFile(folder(), "not a folder");
    // A plain file sits at the data folder's path, so the folder cannot be made. The page must
    // still open and the program must exit with 0.
    auto program = start({"-u", server.url(QStringLiteral("/first.html")), "-w", "x"});
    const xcb_window_t window = waitForWindow(QStringLiteral("First Page - Brisco"));
    ASSERT_NE(window, 0u) << program->output().toStdString();
    EXPECT_EQ(closeAndWait(*program, window), 0);
    // Read after closing, so the list also holds the message from saving on exit; the three must
    // come in this order.
    EXPECT_EQ(world.shownMessages(),
              (QStringList{QStringLiteral("Cannot setup Vantor folder ") + folder(),
                           QStringLiteral("Cannot open file ") + settingsPath(),
                           QStringLiteral("Cannot find or open file %1. Cannot save settings")
                               .arg(settingsPath())}));
    // The blocking file still holds its text, so nothing wrote over it.
    EXPECT_EQ(TempWorld::readFile(folder()), "not a folder");
}

} // namespace
