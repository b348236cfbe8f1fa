/*
 * Validates the editor's fields for a schedule entry and turns them into the entry's texts and its
 * line, reading two keys from the recorder's settings file for the DVD rule. composeEntry stops at
 * the first failing check, shows its message and returns a result with saved false; texts already
 * copied into pending stay there. readRecorderSettings is called only after every other check has
 * passed, so an unreadable settings file shows its message late and then leaves the DVD rule off,
 * since both values stay zero.
 */
#include "scheduler/composeentry.h"

#include "platform/core/messagebox.h"

#include <QFile>

namespace scheduler {
namespace {

// A line is kept only if it has at most 999 characters, counting its line feed.
constexpr int kSettingsLineChars = 1000;

void say(const char* text) {
    platform::messageBox(QString::fromLatin1(text));
}

} // namespace

// A key found later in the file overwrites an earlier one, and a line holding both keys sets only
// protocol, because that check comes first.
RecorderSettings readRecorderSettings(const QString& path) {
    RecorderSettings r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say("Cannot read settings");
        return r;
    }
    const QByteArray bytes = file.readAll();
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', from);
        if (lf < 0)
            break; // a last line without its end is not read
        const QByteArray line = bytes.mid(from, lf - from + 1);
        from = lf + 1;
        if (line.size() > kSettingsLineChars - 1)
            continue;
        // The number is read from just after the key (10 and 15 are the lengths of "Protocol: "
        // and "Max File Time: "), and the key may stand anywhere in the line.
        if (const qsizetype at = line.indexOf("Protocol: "); at >= 0)
            r.protocol = int(readDecimal(QByteArrayView(line).sliced(at + 10)));
        else if (const qsizetype at2 = line.indexOf("Max File Time: "); at2 >= 0)
            r.maxFileTime = int(readDecimal(QByteArrayView(line).sliced(at2 + 15)));
    }
    return r;
}

ComposeResult composeEntry(const EditorFields& f, const QString& settingsPath,
                           const QString& recorderTitle) {
    ComposeResult result;
    EntryTexts& e = result.pending;
    if (f.name.isEmpty()) {
        say("File name not specified");
        return result;
    }
    // Each text is cut to one less than its limit; the program is kept only when an address is
    // given.
    e.name = f.name.left(kTextLimit - 1);
    e.address = f.address.left(kTextLimit - 1);
    e.program = e.address.isEmpty() ? QByteArray() : f.program.left(kProgramLimit - 1);
    e.window = f.window.left(kWindowLimit - 1);
    // A window text without a comma counts as missing; the user may accept kDefaultWindow or
    // cancel, which returns unsaved.
    if (e.window.isEmpty() || !e.window.contains(',')) {
        if (platform::messageBox(QStringLiteral("Window position not specified. "
                                                "(100,100,600,500) corrdinates will be "
                                                "used).\n\nContinue?"),
                                 platform::MB_YESNO) != platform::IDYES)
            return result;
        e.window = kDefaultWindow;
    }
    // Once wins over daily, and daily over the weekday set; with none of them mode stays None,
    // which is reported only after the times pass their checks.
    RepeatMode mode = RepeatMode::None;
    if (f.once)
        mode = RepeatMode::Once;
    else if (f.daily)
        mode = RepeatMode::Daily;
    else if (f.days.any())
        mode = RepeatMode::Weekly;

    const LocalTime start = makeLocalTime(f.date, f.time);
    // Only the shape is checked here: eight characters and exactly two colons, as in "01:30:00".
    // Hours have no upper limit, while minutes and seconds must be below 60.
    if (f.duration.size() != 8 || f.duration.count(':') != 2) {
        say("Incorrect timer duration (use hh:mm:ss)");
        return result;
    }
    const qsizetype colon1 = f.duration.indexOf(':');
    const qsizetype colon2 = f.duration.indexOf(':', colon1 + 1);
    const qint64 hours = readDecimal(f.duration);
    const qint64 minutes = readDecimal(QByteArrayView(f.duration).sliced(colon1 + 1));
    if (minutes >= 60) {
        say("Incorrect number of minutes (mm <= 59)");
        return result;
    }
    const qint64 seconds = readDecimal(QByteArrayView(f.duration).sliced(colon2 + 1));
    if (seconds >= 60) {
        say("Incorrect number of seconds (ss <= 59)");
        return result;
    }
    if (hours == 0 && minutes == 0 && seconds == 0) {
        say("Timer duration is zero!!");
        return result;
    }
    // For "01:30:00" the end is start plus 1*3600 + 30*60 + 0 = 5400 seconds.
    const LocalTime end = start.addSecs(hours * 3600 + minutes * 60 + seconds);
    // An invalid date or time, or an end not after the start, all fail with this one message.
    if (!start.isValid() || !end.isValid() || !(start < end)) {
        say("Start time is later then end time");
        return result;
    }
    e.start = formatScheduleTime(start);
    e.end = formatScheduleTime(end);
    if (mode == RepeatMode::None) {
        say("Please specify the Repeat mode");
        return result;
    }
    e.repeat = repeatText(mode, f.days);

    const RecorderSettings settings = readRecorderSettings(settingsPath);
    // With protocol 2 and a positive maximum file time, the duration must equal that time as text;
    // otherwise the required text is returned in correctedDuration and nothing is saved.
    if (settings.protocol == 2 && settings.maxFileTime > 0) {
        const QByteArray required = durationText(settings.maxFileTime);
        if (f.duration != required) {
            platform::messageBox(
                QStringLiteral("When DVD video format is used the recording duration must be the "
                               "same as the recording time specified in %1 Settings.")
                    .arg(recorderTitle));
            result.correctedDuration = required;
            return result;
        }
    }
    result.line = appendFormLine(e);
    result.saved = true;
    return result;
}

} // namespace scheduler
