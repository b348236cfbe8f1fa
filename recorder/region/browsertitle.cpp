#include "recorder/region/browsertitle.h"

#include <array>

namespace recorder {
namespace {

struct Suffix {
    const char* text;
    const char* exe;
};

// In the order the rule tries them; the first present decides.
const std::array<Suffix, 6> kSuffixes = {{
    {" - microsoft internet explorer", "iexplore.exe"},
    {" - windows internet explorer", "iexplore.exe"},
    {" internet explorer", "iexplore.exe"},
    {" - mozilla", "firefox.exe"},
    {" - google chrome", "chrome.exe"},
    {" - opera", "opera.exe"},
}};

} // namespace

QString keptTitle(const QString& title) {
    return title.left(kTitleKeptChars);
}

bool isBrowserTitle(const QString& title) {
    return hasBrowserSuffix(title) ||
           title.contains(QLatin1String(" - safari"), Qt::CaseInsensitive);
}

QString withoutScheme(const QString& title) {
    const qsizetype at = title.indexOf(QLatin1String("://"));
    return at < 0 ? title : title.mid(at + 3);
}

bool hasBrowserSuffix(const QString& title) {
    for (const Suffix& s : kSuffixes)
        if (title.contains(QLatin1String(s.text), Qt::CaseInsensitive))
            return true;
    return false;
}

QString cleanTitle(const QString& title, QString& browserExe) {
    QString cleaned = withoutScheme(title);
    // Compared without regard to letter case, so the position found is the
    // position in the title itself.
    for (const Suffix& s : kSuffixes) {
        const qsizetype at = cleaned.indexOf(QLatin1String(s.text), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        browserExe = QString::fromLatin1(s.exe);
        if (at > 0)
            cleaned.truncate(at);
        return cleaned;
    }
    return cleaned;
}

} // namespace recorder
