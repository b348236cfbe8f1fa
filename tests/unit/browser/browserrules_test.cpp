// The browser's command line, first page, window place rules, toolbar
// layout and the engine's runtime folder.

#include "browser/browsersettings.h"
#include "browser/engineenvironment.h"
#include "browser/parameters.h"
#include "browser/toolbarlayout.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace browser;

namespace {

// Splits on single spaces and drops empty parts; tests that need a space inside a value build the
// list by hand.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// Flags start with - or / and match letter case exactly. A flag with no value after it sets
// nothing. Only the first ten arguments are read: after eight fillers, -u and its value are the
// ninth and tenth, while -w falls outside. u is cut to 4095 characters and w to 255.
TEST(BrowserParameters, ReadsFlagsAndValues) {
    struct Case {
        QStringList arguments;
        QString u, w;
    } cases[] = {
        {words("-u http://a.example/x -w Pellora"), "http://a.example/x", "Pellora"},
        {words("/w Pellora /u a.example"), "a.example", "Pellora"},
        {words("-u a.example"), "a.example", ""},
        {words("-w"), "", ""},                // flag without a value
        {words("-U a.example -W t"), "", ""}, // names are exact
        {words("u a.example w t"), "", ""},   // no flag mark
        {words("-x 1 -u a.example"), "a.example", ""},
        // Only the first ten parameters are looked at.
        {words("1 2 3 4 5 6 7 8 -u a.example -w t"), "a.example", ""},
        {words("1 2 3 4 5 6 7 8 9 -u a.example"), "", ""},
        {{"-u", QString(5000, u'a'), "-w", QString(300, u't')},
         QString(4095, u'a'),
         QString(255, u't')},
    };
    for (const Case& c : cases) {
        const Parameters p = parseParameters(c.arguments);
        EXPECT_EQ(p.u, c.u) << c.arguments.join(u' ').left(80).toStdString();
        EXPECT_EQ(p.w, c.w) << c.arguments.join(u' ').left(80).toStdString();
    }
}

// When -w is given, the first page is u, and an empty u means the home page. Without -w the saved
// opening page is used, even if -u is there.
TEST(BrowserParameters, FirstPage) {
    struct Case {
        const char* arguments;
        QString openingPage;
        QString page; // empty: the home page
    } cases[] = {
        {"-u http://a.example/ -w x", "http://opening.example/", "http://a.example/"},
        {"-w x", "http://opening.example/", ""},
        {"-u http://a.example/", "http://opening.example/", "http://opening.example/"},
        {"-u http://a.example/", "", ""},
        {"", "http://opening.example/", "http://opening.example/"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstPage(parseParameters(words(c.arguments)), c.openingPage), c.page)
            << c.arguments;
}

// Numbers are read by position from comma-separated text. A part that cannot be read or overflows
// becomes 0, missing parts are 0 and a fifth part is ignored. placementUsable needs a positive
// width and height.
TEST(WindowPlacement, ReadsFourNumbers) {
    struct Case {
        const char* text;
        QRect rect;
    } cases[] = {
        {"10,20,300,400", QRect(10, 20, 300, 400)},
        {"-5,-6,300,400", QRect(-5, -6, 300, 400)},
        {" 7, 8, 9,10", QRect(7, 8, 9, 10)},
        {"0,0,0,0", QRect(0, 0, 0, 0)},
        {"", QRect(0, 0, 0, 0)},
        {"abc", QRect(0, 0, 0, 0)},
        {"10,20", QRect(10, 20, 0, 0)},
        {"10,x,300,400", QRect(10, 0, 300, 400)},
        {"1,2,3,4,5", QRect(1, 2, 3, 4)},
        {"99999999999,2,3,4", QRect(0, 2, 3, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placementRect(QString::fromLatin1(c.text)), c.rect) << c.text;
    EXPECT_TRUE(placementUsable(QRect(0, 0, 1, 1)));
    EXPECT_FALSE(placementUsable(QRect(10, 10, 0, 300)));
    EXPECT_FALSE(placementUsable(QRect(10, 10, 300, -1)));
}

// The frame is stored as "x,y,w,h" unless the window is minimized or either side is 100 or less,
// which stores "0,0,0,0". 101 by 101 is the smallest frame kept.
TEST(WindowPlacement, StoredOnClose) {
    struct Case {
        QRect frame;
        bool minimized;
        const char* stored;
    } cases[] = {
        {QRect(20, 30, 800, 600), false, "20,30,800,600"},
        {QRect(-10, -20, 800, 600), false, "-10,-20,800,600"},
        {QRect(20, 30, 800, 600), true, "0,0,0,0"},
        {QRect(20, 30, 100, 600), false, "0,0,0,0"},
        {QRect(20, 30, 600, 100), false, "0,0,0,0"},
        {QRect(20, 30, 101, 101), false, "20,30,101,101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placementOnClose(c.frame, c.minimized), QString::fromLatin1(c.stored))
            << c.stored;
}

// At 1000 wide, back and forward are 27 wide with a one-pixel gap. go takes the last 60 pixels
// (940 to 999), then stop, refresh and home each step 28 to the left. The address runs from 56 to
// two pixels short of home, 798 wide. The row spans y 1 to 27, and the page starts at 29 and fills
// the rest.
TEST(ToolbarLayout, OneRowAndThePageBelow) {
    const ToolbarLayout l = layoutToolbar(QSize(1000, 700));
    EXPECT_EQ(l.back, QRect(0, 1, 27, 27));
    EXPECT_EQ(l.forward, QRect(28, 1, 27, 27));
    EXPECT_EQ(l.go, QRect(940, 1, 60, 26));
    EXPECT_EQ(l.stop, QRect(912, 1, 27, 27));
    EXPECT_EQ(l.refresh, QRect(884, 1, 27, 27));
    EXPECT_EQ(l.home, QRect(856, 1, 27, 27));
    EXPECT_EQ(l.address, QRect(56, 1, 856 - 2 - 56, 27));
    EXPECT_EQ(l.page, QRect(0, 29, 1000, 700 - 29));

    // Narrower than the buttons: nothing gets a negative size.
    const ToolbarLayout tiny = layoutToolbar(QSize(150, 20));
    // At 150 wide the right-hand buttons overlap the left ones, so the address width stops at 0.
    // The page height stops at 0 because 20 is above the page top of 29, and go still ends at the
    // last column, 149.
    EXPECT_EQ(tiny.address.width(), 0);
    EXPECT_EQ(tiny.page.height(), 0);
    EXPECT_EQ(tiny.go.right(), 149);

    // The row follows the stop button's height.
    const ToolbarLayout tall = layoutToolbar(QSize(800, 600), {QSize(32, 32), QSize(60, 26)});
    // With button sizes given, the row follows the 32-high one: the address is 32 high and the
    // page starts at 34, one line below the row.
    EXPECT_EQ(tall.address.height(), 32);
    EXPECT_EQ(tall.page.top(), 34);
}

TEST(EngineEnvironment, PrivateRuntimeFolder) {
    QTemporaryDir parent;
    const unsigned uid = ::geteuid();
    const QString open = parent.path() + QStringLiteral("/open");
    // mkdir's mode is reduced by the umask, so chmod sets exactly 0755: a folder others can enter,
    // which must not count as private. A missing path and an empty path fail too.
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0755), 0);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    EXPECT_FALSE(isPrivateRuntimeFolder(open, uid));
    EXPECT_FALSE(isPrivateRuntimeFolder(parent.path() + QStringLiteral("/missing"), uid));
    EXPECT_FALSE(isPrivateRuntimeFolder(QString(), uid));

    // The folder is made under the parent as brisco-runtime-<uid>, and making it again returns the
    // same folder.
    const QString made = makePrivateRuntimeFolder(parent.path(), uid);
    EXPECT_EQ(made, parent.path() + QStringLiteral("/brisco-runtime-%1").arg(uid));
    EXPECT_TRUE(isPrivateRuntimeFolder(made, uid));
    // Made again: the same folder.
    EXPECT_EQ(makePrivateRuntimeFolder(parent.path(), uid), made);

    // The name taken by a folder others can enter: a fresh private one.
    ::chmod(QFile::encodeName(made).constData(), 0755);
    // Once the named folder is open to others, a new private folder is made instead, with a name
    // that starts with the old one.
    const QString fresh = makePrivateRuntimeFolder(parent.path(), uid);
    EXPECT_NE(fresh, made);
    EXPECT_TRUE(fresh.startsWith(made));
    EXPECT_TRUE(isPrivateRuntimeFolder(fresh, uid));
}

// prepareEngineEnvironment replaces a runtime folder that others can enter with a private one, and
// keeps one that is already private. It sets QTWEBENGINE_DISABLE_SANDBOX to "1" only when the
// effective user is root.
TEST(EngineEnvironment, SetsWhatTheEngineNeeds) {
    QTemporaryDir parent;
    const QString open = parent.path() + QStringLiteral("/open");
    ::mkdir(QFile::encodeName(open).constData(), 0755);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    // Both variables are saved and put back at the end, with null meaning unset, so later tests
    // see the outer environment again.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedSandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");

    prepareEngineEnvironment();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_NE(runtime, open);
    EXPECT_TRUE(isPrivateRuntimeFolder(runtime, ::geteuid()));
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), ::geteuid() == 0 ? "1" : "");

    // A private folder already given is kept.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    prepareEngineEnvironment();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), runtime);

    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedSandbox.isNull())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", savedSandbox);
}

} // namespace
