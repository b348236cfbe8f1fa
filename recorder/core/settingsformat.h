#pragma once
// The text layout of Settings.ini: reading lines into the record and writing
// the record back. Pure functions, no files.

#include "recorder/core/settings.h"

#include <QByteArray>
#include <QString>

namespace recorder {

// Decimal conversion as the file is read: leading blanks skipped, an optional
// sign, digits up to the first non-digit; 0 when there are none. Values past
// the range of int are clamped.
int parseInt(QStringView text);
// Floating conversion of the leading number; 0 when there is none.
float parseReal(QStringView text);

// Reads the decoded file text into `settings`: lines are read in parts of at
// most kSettingsLinePart characters, a part holding no line feed is skipped,
// the first key found (in table order, case-sensitive, anywhere in the line)
// takes the rest of the line. Keys absent from the text leave fields as they
// are; a key on two lines takes the later one.
inline constexpr int kSettingsLinePart = 1000;
void applySettingsText(const QString& text, Settings& settings);

// The whole file as written: header, rule, the 52 key lines, closing rule and
// notice (no line end after it); lines end in CR LF.
QString formatSettingsText(const Settings& settings);

// The first-run template: header, rule, key lines 1 to 48 with their
// first-run values, an empty line, closing rule, notice; CR LF.
QString firstRunTemplateText();

// "hh:mm:ss" for a time limit; empty for 0 or less.
QString maxFileTimeText(int seconds);

// Decodes the bytes of a settings file (text mode: CR LF read as LF).
QString decodeSettingsBytes(const QByteArray& bytes);

} // namespace recorder
