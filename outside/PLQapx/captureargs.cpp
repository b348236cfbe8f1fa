/*
 * Turns the capture program's arguments into a CaptureArgs and then into recorder settings.
 * parseCaptureArgs first re-splits a single argument with splitArgumentLine. It then reads
 * switch-value pairs through the kSwitches table and refuses the first problem it meets, with a
 * message. applyToSettings copies accepted arguments into recorder::Settings and sets the fields
 * that no switch covers to fixed values. usageLine gives the full switch list for those messages.
 */
#include "outside/PLQapx/captureargs.h"

#include "recorder/core/settings.h"

#include <QSet>

namespace capture {
namespace {

// Each switch fills one field: a text or a whole number.
struct Switch {
    // Each entry sets exactly one of text and number; parseCaptureArgs uses text when it is not
    // null and number otherwise.
    const char* name;
    QString CaptureArgs::*text;
    int CaptureArgs::*number;
};

constexpr Switch kSwitches[] = {
    {"file", &CaptureArgs::file, nullptr},
    {"fmt", nullptr, &CaptureArgs::format},
    {"kv", nullptr, &CaptureArgs::videoKbps},
    {"ka", nullptr, &CaptureArgs::audioKbps},
    {"fr", nullptr, &CaptureArgs::frameRate},
    {"va", nullptr, &CaptureArgs::videoAccel},
    {"cap", nullptr, &CaptureArgs::cap},
    {"asrc", &CaptureArgs::audioSource, nullptr},
    {"vista", nullptr, &CaptureArgs::vista},
    {"show", nullptr, &CaptureArgs::show},
    {"xT", nullptr, &CaptureArgs::left},
    {"yT", nullptr, &CaptureArgs::top},
    {"xB", nullptr, &CaptureArgs::right},
    {"yB", nullptr, &CaptureArgs::bottom},
    {"wnd", &CaptureArgs::recorderWindow, nullptr},
    {"aonly", nullptr, &CaptureArgs::audioOnly},
    {"usc", nullptr, &CaptureArgs::basicSetup},
};

const Switch* findSwitch(const QString& word) {
    // A switch is '-' or '/' followed by at least one character, and names are matched without
    // regard to case, so "/FILE" finds "file".
    if (word.size() < 2 || (word[0] != u'-' && word[0] != u'/'))
        return nullptr;
    const QString name = word.mid(1);
    for (const Switch& s : kSwitches)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// A value handed over as its own word may still carry the quotes of the line.
QString unquoted(const QString& word) {
    // Quotes are removed only when a pair encloses the whole word; a lone quote stays.
    if (word.size() >= 2 && word.startsWith(u'"') && word.endsWith(u'"'))
        return word.mid(1, word.size() - 2);
    return word;
}

ParsedArgs refused(const QString& why) {
    return {std::nullopt, why};
}

} // namespace

std::optional<QStringList> splitArgumentLine(const QString& line, QString* error) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : line) {
        // A quote toggles quoting and is itself dropped; it also starts a word, so "" alone gives
        // an empty word.
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // An odd number of quotes refuses the whole line.
    if (quoted) {
        if (error)
            *error = QStringLiteral("a quote is not closed");
        return std::nullopt;
    }
    if (inWord)
        words.append(word);
    return words;
}

ParsedArgs parseCaptureArgs(const QStringList& arguments) {
    QStringList words = arguments;
    // A single argument is read as a whole command line: '-file "a b.mpg" -fmt 2' becomes four
    // words.
    if (arguments.size() == 1) {
        QString error;
        const auto split = splitArgumentLine(arguments.front(), &error);
        if (!split)
            return refused(error);
        words = *split;
    }
    if (words.isEmpty())
        return refused(QStringLiteral("no arguments"));

    CaptureArgs a;
    QSet<QString> given;
    // Words are taken strictly in pairs: each even position must be a switch and the next word is
    // its value, even if that word starts with '-'.
    for (qsizetype i = 0; i < words.size(); i += 2) {
        const Switch* sw = findSwitch(words[i]);
        if (!sw)
            return refused(QStringLiteral("unknown switch \"%1\"").arg(words[i]));
        const QString name = QLatin1String(sw->name);
        // given holds the table's own spelling of each name, so "-File" and "-file" count as the
        // same switch given twice.
        if (given.contains(name))
            return refused(QStringLiteral("-%1 is given twice").arg(name));
        given.insert(name);
        if (i + 1 >= words.size())
            return refused(QStringLiteral("-%1 has no value").arg(name));
        const QString value = unquoted(words[i + 1]);
        if (sw->text) {
            if (value.isEmpty())
                return refused(QStringLiteral("-%1 is empty").arg(name));
            a.*(sw->text) = value;
            continue;
        }
        bool ok = false;
        // A number must parse whole as a base-10 integer, so "12x" or an empty value is refused.
        a.*(sw->number) = value.toInt(&ok);
        if (!ok)
            return refused(QStringLiteral("-%1 needs a whole number, not \"%2\"").arg(name, value));
    }

    const auto missing = [&](const char* name) { return !given.contains(QLatin1String(name)); };
    // These four switches are needed in every mode.
    for (const char* required : {"file", "fmt", "asrc", "wnd"})
        if (missing(required))
            return refused(QStringLiteral("-%1 is missing").arg(QLatin1String(required)));
    if (a.format < 0 || a.format > 8)
        return refused(QStringLiteral("-fmt %1 is not an output format (0 to 8)").arg(a.format));
    for (const auto& [value, name] : {std::pair{a.audioOnly, "aonly"}, {a.basicSetup, "usc"}})
        if (value != 0 && value != 1)
            return refused(QStringLiteral("-%1 must be 0 or 1").arg(QLatin1String(name)));
    // Only given bitrates are checked; in applyToSettings a negative bitrate leaves the setting as
    // it was.
    if (given.contains(QStringLiteral("kv")) && a.videoKbps < 0)
        return refused(QStringLiteral("-kv cannot be negative"));
    if (given.contains(QStringLiteral("ka")) && a.audioKbps < 0)
        return refused(QStringLiteral("-ka cannot be negative"));
    // This check applies whether or not -va was given.
    if (a.videoAccel < 0 || a.videoAccel > 3)
        return refused(QStringLiteral("-va must be 0 to 3"));
    // Video capture needs the frame rate and all four corners; audio-only capture needs none of
    // them.
    if (!a.audioOnly) {
        for (const char* required : {"fr", "xT", "yT", "xB", "yB"})
            if (missing(required))
                return refused(QStringLiteral("-%1 is missing").arg(QLatin1String(required)));
        if (a.frameRate < 1 || a.frameRate > 120)
            return refused(
                QStringLiteral("-fr %1 is not a frame rate (1 to 120)").arg(a.frameRate));
        // For example, -xT 100 -xB 100 is refused as empty, while -xT 0 -xB 640 passes.
        if (a.right <= a.left || a.bottom <= a.top)
            return refused(QStringLiteral("the rectangle %1,%2,%3,%4 is empty")
                               .arg(a.left)
                               .arg(a.top)
                               .arg(a.right)
                               .arg(a.bottom));
    } else if (given.contains(QStringLiteral("fr")) && (a.frameRate < 0 || a.frameRate > 120)) {
        return refused(QStringLiteral("-fr %1 is not a frame rate (1 to 120)").arg(a.frameRate));
    }
    return {a, QString()};
}

void applyToSettings(const CaptureArgs& a, recorder::Settings& s) {
    s.Protocol = a.format;
    // Negative bitrates, and a frame rate of 0 or less, leave the stored values unchanged.
    if (a.videoKbps >= 0)
        s.VideoBitrate = a.videoKbps;
    if (a.audioKbps >= 0)
        s.AudioBitrate = a.audioKbps;
    if (a.frameRate > 0)
        s.FrameRate = float(a.frameRate);
    s.xTop = a.left;
    s.yTop = a.top;
    s.xBottom = a.right;
    s.yBottom = a.bottom;
    s.AudioOnly = a.audioOnly;
    s.VideoOnly = 0;
    s.Screen = a.basicSetup;
    // When computerSound() holds, the -asrc name is not copied into the settings.
    if (a.computerSound()) {
        // The loopback source: what the default output plays.
        s.Spekto = 1;
        s.AudioSource = QStringLiteral("VarAru5");
        s.AudioOutput = QStringLiteral("Out");
    } else {
        s.Spekto = 0;
        s.AudioSource = a.audioSource;
        s.AudioOutput = QStringLiteral("Capture");
    }
    s.AudioGopher = 0; // this program is what records for the audio driver
    // These are reset here whatever the stored settings held.
    s.DualAudio = 0;
    s.VideoPreview = 0;
    s.Hide = 0;
    s.HideWindow = 0;
    s.Fullscreen = 0;
    s.Resize = 0;
    s.MaxFileSize = 0;
    s.MaxFileTime = 0;
}

QString usageLine() {
    return QStringLiteral(
        "usage: PLQapx -file \"path\" -fmt N -kv N -ka N -fr N -va N -cap N -asrc \"name\" "
        "-vista N -show N -xT N -yT N -xB N -yB N -wnd \"title\" -aonly N -usc N");
}

} // namespace capture
