/*
 * Decides, from window descriptions the caller has already gathered, which windows the searches
 * may take. A shared title exclusion list and a usability test (at least 10 x 10, visible, not
 * minimized, shown, not the desktop, titled) feed three searches. trackerPicks tests one top-level
 * window against the foreground handle and the last picked title. pluginWindowRect scans a browser
 * window's descendants by class name, and regionWindow walks the Z order from the top for the
 * first window that encloses the capture region. None of the functions reads the desktop or keeps
 * state.
 */
#include "recorder/region/windowrules.h"

#include "recorder/region/browsertitle.h"

#include <array>

namespace recorder {
namespace {

// Matched whole and case-sensitively by excludedTitle, so these titles are dropped by both
// searches.
const std::array<const char*, 12> kExcludedTitles = {
    "Program Manager",
    "ActiveMovie Window",
    "Start",
    "Start Menu",
    "Clonvy",
    "Quillet - Size me, Move me",
    "Pellora Video - Size me, Move me",
    "Clonvy Message",
    "Windows Internet Explorer",
    "Internet Explorer",
    "Google Chrome",
    "Mozilla Firefox",
};

bool containsAny(const QString& title, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (title.contains(QLatin1String(part)))
            return true;
    return false;
}

bool usableWindow(const WindowFacts& w) {
    return w.rect.width() >= 10 && w.rect.height() >= 10 && w.visible && !w.minimized && w.shown &&
           !w.desktop && !w.title.isEmpty();
}

} // namespace

// Exact titles are checked first; the substring tests then differ. The region search drops only
// the exact title "Scheduler" plus two substrings, while the tracker drops any title containing
// one of four substrings, "Scheduler" included since it contains "Schedule".
bool excludedTitle(const QString& title, bool regionSearch) {
    for (const char* t : kExcludedTitles)
        if (title == QLatin1String(t))
            return true;
    if (regionSearch)
        return title == QLatin1String("Scheduler") ||
               containsAny(title, {"Tarvo", "Pellora Video"});
    return containsAny(title, {"Tarvo", "Quillet", "Pellora Video", "Schedule"});
}

bool trackerPicks(const WindowFacts& w, WindowHandle foreground, bool recording,
                  const QString& lastPickedTitle) {
    // The window must be the existing foreground window, and nothing is picked while recording.
    // Comparing the kept form of the title with lastPickedTitle keeps the same window from being
    // picked again on every check.
    return usableWindow(w) && w.id == foreground && foreground != 0 &&
           !excludedTitle(w.title, false) && !recording && keptTitle(w.title) != lastPickedTitle;
}

std::optional<ScreenRect> pluginWindowRect(const QString& pickedTitle,
                                           const QVector<WindowFacts>& descendants) {
    // Only titles that end in a browser suffix once the scheme is removed are searched; any other
    // title gives nothing without looking at the descendants.
    if (!hasBrowserSuffix(withoutScheme(pickedTitle)))
        return std::nullopt;
    for (const WindowFacts& w : descendants) {
        // Class names are cut to 255 characters before matching. The three tests are tried in
        // order for each window, so the first descendant passing any of them wins. Only the first
        // group needs visibility, and only the render widget needs a non-empty rectangle and no
        // minimizing.
        const QString cls = w.className.left(255);
        if (w.visible && containsAny(cls, {"MacromediaFlashPlayer", "MicrosoftSilverlight"}))
            return w.rect;
        if (containsAny(cls, {"PluginWindow", "WMPAxWin80", "NativeWindowClass"}))
            return w.rect;
        if (cls.contains(QLatin1String("Chrome_RenderWidgetHostHWND")) && w.rect.width() != 0 &&
            w.rect.height() != 0 && !w.minimized)
            return w.rect;
    }
    return std::nullopt;
}

std::optional<WindowFacts> regionWindow(const QVector<WindowFacts>& zOrderTopFirst,
                                        const ScreenRect& region) {
    // The centre uses integer halving: a region from 100 to 301 gives 100 + 201 / 2 = 200.
    const int cx = region.left + (region.right - region.left) / 2;
    const int cy = region.top + (region.bottom - region.top) / 2;
    for (const WindowFacts& w : zOrderTopFirst) {
        if (!usableWindow(w) || excludedTitle(w.title, true))
            continue;
        const ScreenRect& r = w.rect;
        // The centre must lie strictly inside, but the region's edges may touch the window's. For
        // example, window 0,0,400,300 holds region 0,0,400,300 with centre 200,150. Because of the
        // top-first order, the first match is the topmost one.
        if (r.left < cx && cx < r.right && r.top < cy && cy < r.bottom && r.left <= region.left &&
            r.top <= region.top && region.right <= r.right && region.bottom <= r.bottom)
            return w;
    }
    return std::nullopt;
}

} // namespace recorder
