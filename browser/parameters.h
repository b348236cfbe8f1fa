#pragma once
// The browser's command line: "-u <address>" and "-w <title>", each a flag
// ("-" or "/" before the exact name) followed by its value as the next
// parameter.

#include <QString>
#include <QStringList>

namespace browser {

inline constexpr int kMaxParameters = 10; // parameters looked at
inline constexpr int kMaxParameterChars = 8191;
inline constexpr int kMaxTitleChars = 255;    // "w"
inline constexpr int kMaxAddressChars = 4095; // "u", the address box, a saved link

struct Parameters {
    QString u; // the page to open when "w" is given
    QString w; // the title of the program that started the browser

    // Started by another program: "w" is present and not empty.
    bool startedByProgram() const { return !w.isEmpty(); }
};

// Reads the first kMaxParameters parameters (without the program name);
// values longer than their limit are cut. A flag without a following value
// gives an empty value.
Parameters parseParameters(const QStringList& arguments);

// The first page: what to open, or empty for the home page.
// Started by a program: "u" when it is not empty; otherwise the opening page.
QString firstPage(const Parameters& parameters, const QString& openingPage);

} // namespace browser
