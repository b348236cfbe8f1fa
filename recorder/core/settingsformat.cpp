/*
 * Converts between the text of Settings.ini and the Settings record, with kSettingKeys driving
 * both ways. Reading takes decodeSettingsBytes, then applySettingsText, which cuts the text into
 * bounded parts, and applyLine, which matches a line to a key and converts the value with
 * parseInt, parseReal or a shortened copy. Writing walks the same table in formatSettingsText or
 * firstRunTemplateText.
 */
#include "recorder/core/settingsformat.h"

#include "platform/core/codepage.h"

#include <cmath>
#include <limits>

namespace recorder {
namespace {

// Counts the leading space, tab, line feed, carriage return, vertical tab and form feed
// characters.
qsizetype skipBlanks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                               text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    return i;
}

// Text fields are written as held, User always as 0 whatever the record holds, other ints in
// decimal, Real fields with two decimals.
QString formatValue(const SettingKey& key, const Settings& settings) {
    if (key.type == SettingType::Text)
        return settings.*std::get<QString Settings::*>(key.field);
    if (key.type == SettingType::Real) {
        // A value that shows as zero is written "0.00", never "-0.00": the
        // file then reads back to what it says.
        double value = double(settings.*std::get<float Settings::*>(key.field));
        if (std::fabs(value) < 0.005)
            value = 0.0;
        return QString::asprintf("%.2f", value);
    }
    if (std::get<int Settings::*>(key.field) == &Settings::User)
        return QStringLiteral("0");
    return QString::number(settings.*std::get<int Settings::*>(key.field));
}

// Tries each key in table order as a case-sensitive substring anywhere in the line; the value is
// whatever follows the key text. For example, "Max File Time: 3600" sets MaxFileTime to 3600. A
// line holding no key changes nothing.
void applyLine(QStringView line, Settings& settings) {
    for (const SettingKey& key : kSettingKeys) {
        const QString keyText = QString::fromLatin1(key.key);
        const qsizetype at = line.indexOf(keyText);
        if (at < 0)
            continue;
        const QStringView value = line.mid(at + keyText.size());
        switch (key.type) {
        case SettingType::Int:
            // User is never read from the file, so it keeps its value in the record.
            if (std::get<int Settings::*>(key.field) != &Settings::User)
                settings.*std::get<int Settings::*>(key.field) = parseInt(value);
            break;
        case SettingType::Real:
            settings.*std::get<float Settings::*>(key.field) = parseReal(value);
            break;
        case SettingType::Text:
            // Text keeps at most the key's limit characters: 999 for the recording folder, 99 or
            // 199 for the others.
            settings.*std::get<QString Settings::*>(key.field) = value.left(key.limit).toString();
            break;
        }
        return; // the first key found wins
    }
}

} // namespace

int parseInt(QStringView text) {
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capping at INT_MAX + 1 keeps long long from overflowing and still lets "-2147483648"
        // reach INT_MIN; "99999999999" stops at 2147483648 and returns INT_MAX.
        if (value > std::numeric_limits<int>::max() + 1LL)
            value = std::numeric_limits<int>::max() + 1LL;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Marks the longest leading number by hand and converts only that span, so text after the number
// is ignored.
float parseReal(QStringView text) {
    qsizetype i = skipBlanks(text);
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point, such as "-" or ".", reads as 0; ".5" reads as 0.5.
    if (digits == 0)
        return 0.0f;
    qsizetype end = i;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        qsizetype expDigits = 0;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
            ++j;
            ++expDigits;
        }
        // An exponent counts only with digits: "2.5e" reads as 2.5.
        if (expDigits > 0)
            end = j;
    }
    const double value = text.mid(start, end - start).toString().toDouble();
    // Beyond float range the value clamps: "1e39" gives FLT_MAX, "-1e39" gives -FLT_MAX.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

void applySettingsText(const QString& text, Settings& settings) {
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        // One read: up to the line feed (included) or kSettingsLinePart - 1
        // characters, whichever comes first.
        qsizetype end = pos;
        const qsizetype limit = std::min(size, pos + kSettingsLinePart - 1);
        bool sawFeed = false;
        while (end < limit) {
            if (text[end++] == u'\n') {
                sawFeed = true;
                break;
            }
        }
        QStringView part = QStringView(text).mid(pos, end - pos);
        pos = end;
        // The part is a C string: a zero character ends it early.
        const qsizetype zero = part.indexOf(QChar(u'\0'));
        if (zero >= 0) {
            part = part.left(zero);
            // After a cut at a zero character, only a feed before it counts.
            sawFeed = part.contains(u'\n');
        }
        // A 1500-character line gives a 999-character part without a feed, which is skipped, and
        // then its last 501 characters, which are applied. A last line without a line feed is
        // never applied.
        if (!sawFeed)
            continue;
        applyLine(part.left(part.indexOf(u'\n')), settings);
    }
}

// The notice ends without a line feed, so reading the file back skips it.
QString formatSettingsText(const Settings& settings) {
    const QString eol = QStringLiteral("\r\n");
    QString out =
        QString::fromLatin1(kSettingsHeader) + eol + QString::fromLatin1(kSettingsRule) + eol;
    for (const SettingKey& key : kSettingKeys)
        out += QString::fromLatin1(key.key) + formatValue(key, settings) + eol;
    out += QString::fromLatin1(kSettingsRule) + eol + QString::fromLatin1(kSettingsNotice);
    return out;
}

// Keys with no first-run value are left out; loading the template leaves those fields as they are.
QString firstRunTemplateText() {
    const QString eol = QStringLiteral("\r\n");
    QString out =
        QString::fromLatin1(kSettingsHeader) + eol + QString::fromLatin1(kSettingsRule) + eol;
    for (const SettingKey& key : kSettingKeys)
        if (key.newFileValue)
            out += QString::fromLatin1(key.key) + QString::fromLatin1(key.newFileValue) + eol;
    out += eol + QString::fromLatin1(kSettingsRule) + eol + QString::fromLatin1(kSettingsNotice);
    return out;
}

// 7200 gives "02:00:00" and 3725 gives "01:02:05"; hours are not capped, so 360000 gives
// "100:00:00".
QString maxFileTimeText(int seconds) {
    if (seconds <= 0)
        return {};
    auto part = [](int v) { return v < 10 ? QStringLiteral("0%1").arg(v) : QString::number(v); };
    return QStringLiteral("%1:%2:%3")
        .arg(part(seconds / 3600), part((seconds / 60) % 60), part(seconds % 60));
}

// A lone CR is left in the text.
QString decodeSettingsBytes(const QByteArray& bytes) {
    QString text = platform::fromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace recorder
