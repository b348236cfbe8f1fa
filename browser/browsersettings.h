#pragma once
// "settings_br.ini": the opening page and the window's place, in a fixed
// layout of 8-bit text lines with CR LF ends.

#include <QByteArray>
#include <QRect>
#include <QString>

namespace browser {

inline constexpr char kSettingsFileName[] = "settings_br.ini";
inline constexpr char kOpenUrlKey[] = "OpenUrl: ";
inline constexpr char kWndPosKey[] = "wndPos: ";
inline constexpr int kMaxPlacementChars = 199;

struct BrowserSettings {
    QString OpeningPage;     // address opened at start, empty for none
    QString WindowPlacement; // "left,top,width,height" or "0,0,0,0"; empty when never stored
};

// The whole file for `settings` (with both values empty: the first-run template).
QByteArray settingsText(const BrowserSettings& settings);

// Values found in the file's bytes; lines that hold no key are ignored.
BrowserSettings parseSettings(const QByteArray& bytes);

enum class SettingsRead {
    Read,        // the file was there
    Created,     // it was missing; the empty template was written and read
    Unavailable, // missing and could not be created: "Cannot open file %s" shown
};

// Reads the settings file at `path` into `settings`, creating the empty
// template when it is missing.
SettingsRead readSettings(const QString& path, BrowserSettings& settings);

// Writes the whole file, replacing it; "Cannot find or open file %s. Cannot
// save settings" when it cannot be written.
bool saveSettings(const QString& path, const BrowserSettings& settings);

// The window rectangle a placement text holds (four decimal numbers:
// left, top after the first comma, width after the second, height after the
// third; what does not read as a number counts 0).
QRect placementRect(const QString& placement);

// Whether a stored placement is to be applied: width and height above 0.
bool placementUsable(const QRect& rect);

// What closing the window stores: its frame rectangle when it is wider and
// taller than 100 pixels and not minimised, otherwise "0,0,0,0".
QString placementOnClose(const QRect& frame, bool minimized);

} // namespace browser
