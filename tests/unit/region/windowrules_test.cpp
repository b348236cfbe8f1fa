// Window titles and the window searches' rules.

#include "recorder/region/browsertitle.h"
#include "recorder/region/windowrules.h"

#include <gtest/gtest.h>

using namespace recorder;

// A known browser suffix, matched in any case, is cut together with the separator before it, and
// exe is set to that browser's program. A leading scheme up to :// is dropped. A suffix at
// position 0 stays. Other titles leave exe as it was.
TEST(BrowserTitle, CleaningRule) {
    struct Case {
        const char* title;
        const char* cleaned;
        const char* exe; // "" = left as it was ("keep")
    } cases[] = {
        {"https://example.org/watch?v=1 - Google Chrome", "example.org/watch?v=1", "chrome.exe"},
        {"http://example.org/clip - GOOGLE CHROME", "example.org/clip", "chrome.exe"},
        {"Evening News - Windows Internet Explorer", "Evening News", "iexplore.exe"},
        {"Evening News - WINDOWS internet EXPLORER", "Evening News", "iexplore.exe"},
        {"Clip - Microsoft Internet Explorer", "Clip", "iexplore.exe"},
        {"Clip Internet Explorer", "Clip", "iexplore.exe"},
        {"Concert - Mozilla Firefox", "Concert", "firefox.exe"},
        {"Match highlights - Opera", "Match highlights", "opera.exe"},
        {" - google chrome", " - google chrome", "chrome.exe"}, // at position 0: not cut
        {"notes.txt - Text Editor", "notes.txt - Text Editor", ""},
        {"Trailer - Safari", "Trailer - Safari", ""},
        {"ftp://files/a.mpg", "files/a.mpg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Preset so the test can tell whether cleanTitle wrote exe.
        QString exe = QStringLiteral("keep");
        EXPECT_EQ(cleanTitle(QString::fromUtf8(c.title), exe), QString::fromUtf8(c.cleaned));
        EXPECT_EQ(exe, *c.exe ? QString::fromLatin1(c.exe) : QStringLiteral("keep"));
    }
    // Safari counts as a browser title even though cleanTitle leaves it whole. A browser name with
    // nothing before it does not count.
    EXPECT_TRUE(isBrowserTitle(QStringLiteral("Trailer - Safari")));
    EXPECT_TRUE(isBrowserTitle(QStringLiteral("x - MOZILLA Firefox")));
    EXPECT_FALSE(isBrowserTitle(QStringLiteral("Google Chrome")));
    // A 1500-character title is cut to kTitleKeptChars.
    EXPECT_EQ(keptTitle(QString(1500, u'a')).size(), kTitleKeptChars);
}

namespace {

// Defaults to an 800 by 600 rectangle, wide enough for the tracker.
WindowFacts window(WindowHandle id, const char* title, ScreenRect rect = {0, 0, 800, 600}) {
    WindowFacts w;
    w.id = id;
    w.title = QString::fromUtf8(title);
    w.rect = rect;
    w.visible = true;
    w.shown = true;
    return w;
}

} // namespace

// With foreground handle 7, the tracker refuses another handle, a minimised window, a 9-pixel
// width, a recording in progress, a title equal to the last one, an empty title, and the listed
// own and shell windows. A browser counts only with a page title.
TEST(WindowRules, TrackerPicksTheForegroundWindowOnce) {
    struct Case {
        const char* what;
        WindowFacts w;
        bool recording;
        const char* last;
        bool picked;
    } cases[] = {
        {"a player", window(7, "Player"), false, "", true},
        {"the same title again", window(7, "Player"), false, "Player", false},
        {"while recording", window(7, "Player"), true, "", false},
        {"a browser without a page", window(7, "Google Chrome"), false, "", false},
        {"a browser page", window(7, "News - Google Chrome"), false, "", true},
        {"the panel", window(7, "Tarvo"), false, "", false},
        {"the marker window", window(7, "Pellora Video - Move me! Size me! Click me!"), false, "",
         false},
        {"the scheduler", window(7, "Schedule list"), false, "", false},
        {"the desktop shell", window(7, "Program Manager"), false, "", false},
        {"no title", window(7, ""), false, "", false},
        {"9 pixels wide", window(7, "Tiny", {0, 0, 9, 100}), false, "", false},
        {"not the foreground window", window(8, "Other"), false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trackerPicks(c.w, 7, c.recording, QString::fromUtf8(c.last)), c.picked);
    }
    WindowFacts minimised = window(7, "Player");
    minimised.minimized = true;
    EXPECT_FALSE(trackerPicks(minimised, 7, false, {}));
}

// Windows are tried in list order. The panel is passed over, and Small holds the centre but not
// the whole region, so Player wins; once minimised, it gives way to the desktop behind.
TEST(WindowRules, RegionWindowIsTheTopmostHoldingTheWholeRegion) {
    const ScreenRect region{100, 100, 500, 400};
    QVector<WindowFacts> windows = {
        window(1, "Tarvo", {0, 0, 1000, 1000}),
        window(2, "Small", {150, 150, 450, 350}), // holds the centre, not the region
        window(3, "Player", {90, 90, 510, 410}),
        window(4, "Desktop behind", {0, 0, 1920, 1080}),
    };
    auto found = regionWindow(windows, region);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("Player"));

    windows[2].minimized = true;
    found = regionWindow(windows, region);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("Desktop behind"));

    EXPECT_TRUE(regionWindow({window(5, "Edge", {100, 100, 500, 400})}, region))
        << "a window exactly as large as the region holds it";
    // One line short of the region's bottom no longer holds it.
    EXPECT_FALSE(regionWindow({window(6, "Short", {100, 100, 500, 399})}, region));
}

// In a browser window, a hidden Flash child and a zero-width one are passed over, while a hidden
// PluginWindow is taken. A non-browser title gives nothing.
TEST(WindowRules, PluginWindowOnlyInBrowsers) {
    auto child = [](const char* cls, bool visible, ScreenRect rect) {
        WindowFacts w;
        w.className = QString::fromLatin1(cls);
        w.visible = visible;
        w.rect = rect;
        return w;
    };
    const QVector<WindowFacts> children = {
        child("MacromediaFlashPlayerActiveX", false, {1, 1, 2, 2}), // hidden: not taken
        child("Chrome_RenderWidgetHostHWND", true, {5, 5, 5, 90}),  // no width
        child("PluginWindow", false, {10, 20, 650, 380}),           // hidden is fine
    };
    const auto rect = pluginWindowRect(QStringLiteral("Clip - Mozilla Firefox"), children);
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (ScreenRect{10, 20, 650, 380}));
    EXPECT_FALSE(pluginWindowRect(QStringLiteral("Clip - Player"), children));
}
