#pragma once
// The editor's "Save Schedule": checks the editor's fields in a fixed order,
// each failure with its message, and builds the entry's line. The DVD rule
// reads the recorder's live settings file. No widgets; messages go through
// the scheduler's message box.

#include "scheduler/scheduleentry.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace scheduler {

struct EditorFields {
    QByteArray name;
    QByteArray address;
    QByteArray program;
    QByteArray window;
    QByteArray duration; // "hh:mm:ss"
    bool once = false;
    bool daily = false;
    DaySet days; // 0 Sunday .. 6 Saturday
    QDate date;  // the month calendar
    QTime time;  // the time picker
};

// The two keys the scheduler reads from the recorder's settings file.
struct RecorderSettings {
    int protocol = 0;    // "Protocol: "
    int maxFileTime = 0; // "Max File Time: ", seconds
};
// Reads them from `path`; "Cannot read settings" and zeros when it cannot be
// opened. Lines of more than 1000 characters are skipped.
RecorderSettings readRecorderSettings(const QString& path);

struct ComposeResult {
    bool saved = false; // the entry is ready for the list
    EntryTexts pending; // its seven texts (repeat with its leading blank)
    QByteArray line;    // its line in the append form
    // Set by the DVD rule: what the duration field must now show.
    std::optional<QByteArray> correctedDuration;
};

// `settingsPath` is the recorder's Settings.ini; `recorderTitle` names the
// recorder in the DVD message.
ComposeResult composeEntry(const EditorFields& fields, const QString& settingsPath,
                           const QString& recorderTitle);

} // namespace scheduler
