#pragma once
// Browser window titles: is a title a browser's, and the page title with the
// browser's name cut off (remembering which browser it was). Pure functions.

#include <QString>

namespace recorder {

// Titles are read into 2000 characters and kept in at most 999.
inline constexpr int kTitleReadChars = 2000;
inline constexpr int kTitleKeptChars = 999;
QString keptTitle(const QString& title);

// Does the lowercased title contain a browser's name suffix?
bool isBrowserTitle(const QString& title);

// The scheme of an address in the title ("...://") removed, up to and
// including the first "://".
QString withoutScheme(const QString& title);

// Does the lowercased title hold one of the suffixes the title rule cuts?
bool hasBrowserSuffix(const QString& title);

// The browser-title rule: scheme removed, the browser's suffix cut off
// (unless it starts the title). `browserExe` becomes the browser's program
// name, or is cleared when the suffix names none; it is left alone when the
// title is no browser's.
QString cleanTitle(const QString& title, QString& browserExe);

} // namespace recorder
