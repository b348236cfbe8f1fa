// Brisco's window driven in this process, against pages served on loopback:
// the address box (Enter, GO, saved links, deleting them), new windows
// opened in place, the navigation buttons, the opening-page question and
// the page's right-click menu.

#include "browser/datafolder.h"
#include "browser/engineenvironment.h"
#include "browser/savedlinks.h"
#include "browser/webbrowser2.h"
#include "browser/webbrowsertestdlg.h"
#include "loopbackserver.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>

#include <memory>

using namespace testsupport;
using browser::CWebBrowserTestDlg;
using browsertest::LoopbackServer;

namespace {

// The page engine reads its environment and the shared-context switch when
// it starts, before this program's application object exists.
const struct EngineSetUp {
    // Builds the browser's test dialog inside this test process and drives it with QTest keys and
    // clicks, while a LoopbackServer serves three coloured pages and logs each request. This
    // namespace-scope object is built during static initialization, so the engine setup runs
    // before main. The fixture writes an empty saved-links file in a temporary data folder. open()
    // then builds the dialog for the first page, shows it and waits until that page's title is up
    // and loading has stopped. The tests check the window, the links and settings files, the shown
    // messages and the server's log.
    EngineSetUp() {
        browser::prepareEngineEnvironment();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
} engineSetUp;

// Milliseconds to wait for a page to load or for the server to see a request.
constexpr int kPageWait = 30000;

// dialog is declared last, so it is destroyed first, before the server and the temporary folder it
// uses.
class BriscoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs scripts/with-desktop";
        ASSERT_TRUE(server.listening());
        // /first.html carries a target=_blank link to /second.html, which
        // NewWindowsOpenInThisWindow clicks by its id.
        server.setPage(
            QStringLiteral("/first.html"),
            LoopbackServer::page(QStringLiteral("First Page"), QStringLiteral("#1e90ff"),
                                 QStringLiteral("<a id=\"blank\" href=\"/second.html\" "
                                                "target=\"_blank\">second, in a new window</a>")));
        server.setPage(
            QStringLiteral("/second.html"),
            LoopbackServer::page(QStringLiteral("Second Page"), QStringLiteral("#32cd32")));
        server.setPage(
            QStringLiteral("/third.html"),
            LoopbackServer::page(QStringLiteral("Third Page"), QStringLiteral("#ffa500")));
        // The data folder and an empty links file exist before any dialog is built, so the address
        // box starts with no saved links.
        QDir().mkpath(folder());
        TempWorld::writeFile(files().linksPath, "");
    }

    // Under the temporary root and handed to the dialog through browserFiles, so the process's
    // home is not involved.
    QString folder() const { return world.root() + QStringLiteral("/Vantor"); }
    browser::BrowserFiles files() const { return browser::browserFiles(folder()); }

    // The window started by a program for the first page.
    void open() {
        browser::Parameters parameters;
        parameters.u = server.url(QStringLiteral("/first.html"));
        parameters.w = QStringLiteral("x");
        dialog = std::make_unique<CWebBrowserTestDlg>(parameters, files());
        // Checked before show(): until a page loads, the title holds only the program name.
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Brisco"));
        dialog->show();
        // An ASSERT inside this void helper only returns from open(), and the calling test goes
        // on.
        ASSERT_TRUE(waitForTitle(QStringLiteral("First Page - Brisco")));
    }

    bool waitForTitle(const QString& title) {
        // Both the title and the page's loading property must agree, since the title can change
        // before the load has finished. On timeout it records a failure with the last title and
        // returns false.
        const bool shown =
            waitUntil([&] { return dialog->windowTitle() == title && !loading(); }, kPageWait);
        EXPECT_TRUE(shown) << "waited for \"" << title.toStdString() << "\", have \""
                           << dialog->windowTitle().toStdString() << "\"";
        return shown;
    }
    // Reads the dynamic property "loading" on the page; an unset property gives an invalid
    // QVariant, whose toBool() is false.
    bool loading() const { return dialog->browser()->page()->property("loading").toBool(); }

    QLineEdit* edit() const { return dialog->addressBox()->lineEdit(); }

    // Types `text` into the address box and presses Enter.
    void enter(const QString& text) {
        // Cleared first so the typed text replaces what the box held; Return is sent to the line
        // edit itself.
        edit()->clear();
        QTest::keyClicks(edit(), text);
        QTest::keyClick(edit(), Qt::Key_Return);
    }

    // The combo box's items in their order, which is the order of the saved links.
    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < dialog->addressBox()->count(); ++i)
            items.append(dialog->addressBox()->itemText(i));
        return items;
    }

    // Searches the menu bar's top-level actions and one level of their submenus for an action
    // whose data equals id. Deeper menus are not searched, and nullptr comes back when nothing
    // matches.
    QAction* menuCommand(int id) const {
        for (QAction* top : dialog->findChild<QMenuBar*>()->actions()) {
            if (top->data().toInt() == id)
                return top;
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->data().toInt() == id)
                        return a;
        }
        return nullptr;
    }

    TempWorld world;
    LoopbackServer server;
    std::unique_ptr<CWebBrowserTestDlg> dialog;
};

TEST_F(BriscoWindow, AddressBoxOpensAndSavesAddresses) {
    open();
    const QString second = server.url(QStringLiteral("/second.html"));

    // No dot: nothing happens, neither a page nor a saved link.
    enter(QStringLiteral("localhost"));
    // The dotless entry must have added nothing, which is why the history ends at 2 (first and
    // second page) and the links file holds one CRLF-ended line.
    enter(second);
    ASSERT_TRUE(waitForTitle(QStringLiteral("Second Page - Brisco")));
    EXPECT_EQ(dialog->browser()->history()->count(), 2);
    EXPECT_EQ(TempWorld::readFile(files().linksPath), second.toUtf8() + "\r\n");
    EXPECT_EQ(listed(), QStringList{second});

    // The same address again, by GO and by Enter: opened each time (the
    // server is asked again), saved once; Enter on the saved text asks nothing.
    const auto asked = [&](const char* path) {
        // Counts exact matches of the path in the server's log.
        return server.requests().count(QString::fromLatin1(path));
    };
    // GO is the button named 1005; it opens the address again, so the server sees a second
    // request.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1005")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return asked("/second.html") == 2; }, kPageWait));
    // activated must not fire for Enter, so opening the saved text does not go through choosing an
    // item.
    QSignalSpy chosen(dialog->addressBox(), &QComboBox::activated);
    enter(second);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(waitUntil([&] { return asked("/second.html") == 3; }, kPageWait));
    // A shorter address held in a saved one is not saved either.
    enter(server.url(QStringLiteral("/second")));
    EXPECT_TRUE(waitUntil([&] { return asked("/second") == 1; }, kPageWait));
    EXPECT_EQ(TempWorld::readFile(files().linksPath), second.toUtf8() + "\r\n");
    EXPECT_EQ(listed(), QStringList{second});
    EXPECT_TRUE(world.shownMessages().isEmpty());

    // Choosing a saved link opens it.
    enter(server.url(QStringLiteral("/third.html")));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Third Page - Brisco")));
    // Emitting activated(0) directly chooses the first item, the saved /second.html, without
    // opening the popup.
    emit dialog->addressBox()->activated(0);
    EXPECT_TRUE(waitForTitle(QStringLiteral("Second Page - Brisco")));
    EXPECT_EQ(server.requests().filter(QStringLiteral("localhost")), QStringList());
}

TEST_F(BriscoWindow, NewWindowsOpenInThisWindow) {
    open();
    // The spy is checked only after the link click, when it must have seen exactly one NewWindow3.
    QSignalSpy newWindows(dialog->browser(), &browser::CWebBrowser2::NewWindow3);
    dialog->browser()->page()->runJavaScript(
        QStringLiteral("document.getElementById('blank').click()"));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Second Page - Brisco")));
    EXPECT_EQ(newWindows.count(), 1);
    dialog->browser()->page()->runJavaScript(QStringLiteral("window.open('/third.html')"));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Third Page - Brisco")));
    // The view's address must equal the full loopback URL of /third.html, so window.open loaded it
    // into this view.
    EXPECT_EQ(dialog->browser()->url().toString(), server.url(QStringLiteral("/third.html")));
    // No other window came up.
    QWidgetList windows;
    // Menus are left out because a popup menu is also a visible top-level window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w))
            windows.append(w);
    EXPECT_EQ(windows, QWidgetList{dialog.get()});
}

TEST_F(BriscoWindow, NavigationButtonsShowTheAddress) {
    open();
    const QString first = server.url(QStringLiteral("/first.html"));
    enter(server.url(QStringLiteral("/second.html")));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Second Page - Brisco")));
    // Back from /second.html leads to /first.html. The button named 1007 returns to /second.html,
    // 1008 opens the browser's home page, and back from home returns to /second.html.
    struct Step {
        const char* button;
        QString title;
        QString address;
    } steps[] = {
        {"1003", QStringLiteral("First Page - Brisco"), first}, // back
        {"1007", QStringLiteral("Second Page - Brisco"),
         server.url(QStringLiteral("/second.html"))},
        {"1008", QStringLiteral("Brisco Home - Brisco"), browser::CWebBrowser2::homePage()},
        {"1003", QStringLiteral("Second Page - Brisco"),
         server.url(QStringLiteral("/second.html"))},
    };
    for (const Step& s : steps) {
        // Before each click the box holds "typed", so the check below proves the button rewrote
        // the box with the page's address.
        edit()->setText(QStringLiteral("typed"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(s.button)),
                          Qt::LeftButton);
        ASSERT_TRUE(waitForTitle(s.title)) << s.button;
        // Polled on its own because the box can change after the title does.
        EXPECT_TRUE(waitUntil([&] { return edit()->text() == s.address; }, kPageWait))
            << s.button << ": " << edit()->text().toStdString();
    }
    // Refresh shows the address too; a page opened from the box leaves the box alone.
    edit()->setText(QStringLiteral("typed"));
    // The spy is made before the click so that a quick load is not missed.
    QSignalSpy loaded(dialog->browser(), &QWebEngineView::loadFinished);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1006")), Qt::LeftButton);
    EXPECT_TRUE(loaded.wait(kPageWait));
    EXPECT_EQ(edit()->text(), server.url(QStringLiteral("/second.html")));
}

TEST_F(BriscoWindow, DeletingALink) {
    struct Case {
        const char* answer;
        QByteArray file;
        QStringList list;
    } cases[] = {
        {"yes", "b.example\r\nc.example\r\n", {"b.example", "c.example"}},
        {"no",
         "a.example\r\nb.example\r\na.example\r\nc.example\r\n",
         {"a.example", "b.example", "a.example", "c.example"}},
    };
    for (const Case& c : cases) {
        TempWorld::writeFile(files().linksPath,
                             "a.example\r\nb.example\r\na.example\r\nc.example\r\n");
        // Old messages are cleared and one answer is queued for the single question asked.
        world.clearShownMessages();
        world.answer({QString::fromLatin1(c.answer)});
        open();
        ASSERT_EQ(listed(), (QStringList{"a.example", "b.example", "a.example", "c.example"}));
        // The delete command must open the address box's list, and a choice in that list is then
        // taken as a link to delete.
        menuCommand(CWebBrowserTestDlg::ID_DELETE_SAVED_LINKS)->trigger();
        QAbstractItemView* list = dialog->addressBox()->view();
        ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }, 5000));
        // Row 2 is selected and Return is pressed in the popup's view, just as a user would pick
        // it.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(world.shownMessages(), QStringList{QStringLiteral("Delete this link")});
        EXPECT_EQ(TempWorld::readFile(files().linksPath), c.file) << c.answer;
        EXPECT_EQ(listed(), c.list) << c.answer;
        // Delete mode ends after one choice, whatever the answer.
        EXPECT_FALSE(dialog->deleteMode());
        // The page stays where it was.
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("First Page - Brisco"));
        // The popup is hidden and the dialog destroyed, so the next round builds a new dialog that
        // reads the rewritten file.
        dialog->addressBox()->hidePopup();
        dialog.reset();
    }
}

TEST_F(BriscoWindow, OpeningPageQuestion) {
    const QString previous = QStringLiteral("http://previous.example/");
    for (const char* answer : {"no", "yes"}) {
        // Each round starts with previous.example stored as the opening page. "no" must keep it
        // and "yes" must replace it with the current page, written at once.
        TempWorld::writeFile(files().settingsPath, browser::settingsText({previous, {}}));
        world.clearShownMessages();
        world.answer({QString::fromLatin1(answer)});
        open();
        const QString first = server.url(QStringLiteral("/first.html"));
        menuCommand(CWebBrowserTestDlg::ID_OPEN_CURRENT_AT_STARTUP)->trigger();
        EXPECT_EQ(
            world.shownMessages(),
            QStringList{
                QStringLiteral("Would you like to setup %1 as your opening page?").arg(first)});
        // The question carries the current address, and the box shows that same address.
        EXPECT_EQ(edit()->text(), first);
        const QString expected = QLatin1String(answer) == QLatin1String("yes") ? first : previous;
        EXPECT_EQ(browser::parseSettings(TempWorld::readFile(files().settingsPath)).OpeningPage,
                  expected);
        // Also after closing.
        dialog->reject();
        EXPECT_EQ(browser::parseSettings(TempWorld::readFile(files().settingsPath)).OpeningPage,
                  expected);
        dialog.reset();
    }
}

TEST_F(BriscoWindow, RightClickShowsTheBrowsersMenu) {
    open();
    QMenu* menu = dialog->rightClickMenu();
    // The focus proxy is the widget that takes the view's input, so the right click at 200,200
    // lands inside the page.
    QWidget* page = dialog->browser()->focusProxy();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page, Qt::RightButton, {}, QPoint(200, 200));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 10000));
    EXPECT_EQ(menu->title(), QStringLiteral("IE Right Click"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Brisco"));
    // The one action carries the dialog's command id as its data, the same way menuCommand finds
    // commands.
    EXPECT_EQ(menu->actions()[0]->data().toInt(), CWebBrowserTestDlg::ID_RIGHT_CLICK_BRISCO);
    // Hidden so no popup outlives the test.
    menu->hide();
}

} // namespace
