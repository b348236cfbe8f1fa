#pragma once
// One scheduled recording and the two line forms the schedule file holds it
// in. The file is 8-bit text in the locale's character set, so every text
// here is bytes; the windows convert at their edge.
//
// Append form (written by the editor):
//   "<name> URL: <address> START: <start> END: <end> REPEAT:<repeat> PROG: <program> WND: <window>"
// where <repeat> carries its leading blanks (" Once", " Daily", " Mon Fri").
// Rewrite form (written from the list's rows):
//   "<name> URL: <address> START: <start> END: <end> REPEAT: <repeat> PROG: <program> WND:
//   <window>"
// Lines end in CR LF.

#include "scheduler/scheduletime.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <bitset>

namespace scheduler {

// Buffer sizes of the fields (characters, the terminator included).
inline constexpr int kTextLimit = 4500;
inline constexpr int kProgramLimit = 256;
inline constexpr int kWindowLimit = 100;

// The markers between the fields, searched as exact substrings.
inline constexpr char kUrlMarker[] = " URL: ";
inline constexpr char kStartMarker[] = " START: ";
inline constexpr char kEndMarker[] = " END: ";
inline constexpr char kRepeatMarker[] = " REPEAT: ";
inline constexpr char kProgMarker[] = " PROG: ";
inline constexpr char kWndMarker[] = " WND: ";

inline constexpr char kDefaultWindow[] = "100,100,600,500";

enum class RepeatMode { None, Once, Daily, Weekly };

// Weekdays in the file's order: 0 Sunday .. 6 Saturday.
inline constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
using DaySet = std::bitset<7>;
// 0 Sunday .. 6 Saturday for a date.
int weekdayIndex(QDate date);

// The seven texts of one line, in file order.
struct EntryTexts {
    QByteArray name;
    QByteArray address;
    QByteArray start;
    QByteArray end;
    QByteArray repeat;
    QByteArray program;
    QByteArray window;

    bool operator==(const EntryTexts&) const = default;
};

// The repeat text for a mode and day set, with its leading blanks:
// " Once", " Daily", " Mon Fri"; empty for RepeatMode::None.
QByteArray repeatText(RepeatMode mode, DaySet days);

// The mode a repeat text reads as: "Daily" anywhere gives daily; otherwise
// any day name gives weekly with exactly those days; otherwise once.
struct Repeat {
    RepeatMode mode = RepeatMode::Once;
    DaySet days;
};
Repeat readRepeat(const QByteArray& text);

// The editor's line (append form), CR LF at its end.
QByteArray appendFormLine(const EntryTexts& entry);
// A list row's line (rewrite form), CR LF at its end; an empty repeat is
// written "Once".
QByteArray rewriteFormLine(const EntryTexts& entry);

// The text after `marker` in `line` up to `next` (to the end when `next` is
// null). `found` is false when the line does not hold `marker`;
// `nextMissing` is true when `next` does not follow it (the text is then
// empty).
struct FieldCut {
    bool found = false;
    bool nextMissing = false;
    QByteArray text;
};
FieldCut cutField(const QByteArray& line, const char* marker, const char* next);

// The rectangle of a window text "left,top,right,bottom".
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool valid() const { return left < right && top < bottom; }
};
WindowRect readWindowRect(const QByteArray& window);

} // namespace scheduler
