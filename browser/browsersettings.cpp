/*
 * Reads and writes the settings file. settingsText builds the whole fixed layout from the two
 * values, and parseSettings picks them back out of any line holding their key. readSettings and
 * saveSettings wrap these with file access and show a message box on failure. The placement
 * helpers convert between the stored "left,top,width,height" text and a window rectangle.
 */
#include "browser/browsersettings.h"

#include "browser/parameters.h"

#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace browser {
namespace {

// A row of 53 asterisks, written above and below the two value lines.
const QByteArray kStars(53, '*');

// The leading decimal number of `text` (with an optional sign), 0 when none.
int leadingNumber(QStringView text) {
    // Skips spaces and tabs, takes one optional sign, then ASCII digits only, since isDigit also
    // accepts digits from other scripts. For example, " -12px" gives -12.
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        value = value * 10 + (text[i++].unicode() - u'0');
        // The check runs after each digit on a qint64, so it fires before the value could
        // overflow. Any value past INT_MAX gives 0, and so does "-2147483648".
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return int(negative ? -value : value);
}

} // namespace

QByteArray settingsText(const BrowserSettings& settings) {
    QByteArray text;
    // Every line ends in CR LF, the last one included.
    const auto line = [&text](const QByteArray& bytes) { text += bytes + "\r\n"; };
    line("Brisco Settings -- Do not delete or alter");
    line(kStars);
    line(kOpenUrlKey + platform::toAnsi(settings.OpeningPage));
    line(kWndPosKey + platform::toAnsi(settings.WindowPlacement));
    line(kStars);
    line("Brisco by Norwend.");
    return text;
}

BrowserSettings parseSettings(const QByteArray& bytes) {
    BrowserSettings s;
    // Splitting on LF and then dropping a trailing CR reads files with either line end.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = platform::fromAnsi(line);
        const QString openUrl = QString::fromLatin1(kOpenUrlKey);
        const QString wndPos = QString::fromLatin1(kWndPosKey);
        // A key may sit anywhere in a line. A line with both keys sets only OpeningPage, and a
        // later line for the same key overrides an earlier one.
        if (int at = text.indexOf(openUrl); at >= 0)
            s.OpeningPage = text.mid(at + openUrl.size()).left(kMaxAddressChars);
        else if (int pos = text.indexOf(wndPos); pos >= 0)
            s.WindowPlacement = text.mid(pos + wndPos.size()).left(kMaxPlacementChars);
    }
    return s;
}

SettingsRead readSettings(const QString& path, BrowserSettings& settings) {
    QFile file(path);
    SettingsRead result = SettingsRead::Read;
    if (!file.open(QIODevice::ReadOnly)) {
        // NewOnly fails if the file exists but could not be read. The first QFile is then
        // reopened, so the template just written is what gets parsed.
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            created.write(settingsText({})) < 0 || !created.flush() ||
            !file.open(QIODevice::ReadOnly)) {
            platform::messageBox(QStringLiteral("Cannot open file %1").arg(path));
            // On this path `settings` is left untouched.
            return SettingsRead::Unavailable;
        }
        result = SettingsRead::Created;
    }
    settings = parseSettings(file.readAll());
    return result;
}

bool saveSettings(const QString& path, const BrowserSettings& settings) {
    // Written beside the file and renamed into place, so a crash never
    // leaves half a file.
    QSaveFile file(path);
    // If the write or commit fails, QSaveFile leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(settingsText(settings)) < 0 ||
        !file.commit()) {
        platform::messageBox(
            QStringLiteral("Cannot find or open file %1. Cannot save settings").arg(path));
        return false;
    }
    return true;
}

// Each value after the first is read just past the next comma, and a missing comma stops the loop
// with the rest left at 0. For example, "10,20,300" gives (10,20,300,0) and "a,5,6,7" gives
// (0,5,6,7).
QRect placementRect(const QString& placement) {
    const QStringView text(placement);
    int values[4] = {};
    qsizetype from = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            const qsizetype comma = text.indexOf(u',', from);
            if (comma < 0)
                break;
            from = comma + 1;
        }
        values[i] = leadingNumber(text.mid(from));
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

bool placementUsable(const QRect& rect) {
    return rect.width() > 0 && rect.height() > 0;
}

QString placementOnClose(const QRect& frame, bool minimized) {
    // Exactly 100 counts as too small. A 100x400 frame stores zeros, which placementUsable then
    // rejects.
    if (minimized || frame.width() <= 100 || frame.height() <= 100)
        return QStringLiteral("0,0,0,0");
    return QStringLiteral("%1,%2,%3,%4")
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace browser
