/*
 * Keeps the list window's rows in step with the schedule file. load creates the file when needed
 * and parses it through rowsFromFile, each row remembering the file line it came from. removeRows
 * uses those line indexes to drop lines from the file's own bytes. merge either rewrites the whole
 * file from the rows in rewrite form or appends one line in append form. After a rewrite every
 * row's line index is renumbered to its new position.
 */
#include "scheduler/schedulelist.h"

#include "platform/core/messagebox.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace scheduler {
namespace {

// The file's lines, each with its line end, split after every LF; a last
// text without one is a line too.
QList<QByteArray> splitLines(const QByteArray& bytes) {
    // Empty input gives no lines; "a\r\nb" gives "a\r\n" and "b".
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', from);
        const qsizetype to = lf < 0 ? bytes.size() : lf + 1;
        lines.append(bytes.mid(from, to - from));
        from = to;
    }
    return lines;
}

// A field between `marker` and `next`: empty when `next` does not follow;
// unchanged when the line does not carry `marker`.
void takeListField(const QByteArray& line, const char* marker, const char* next, int limit,
                   QByteArray& field) {
    const FieldCut cut = cutField(line, marker, next);
    // limit counts a terminator, so a kTextLimit field keeps at most 4499 bytes.
    if (cut.found)
        field = cut.text.left(limit - 1);
}

} // namespace

QList<ListRow> rowsFromFile(const QByteArray& bytes) {
    QList<ListRow> rows;
    EntryTexts f;
    const QList<QByteArray> lines = splitLines(bytes);
    for (int i = 0; i < lines.size(); ++i) {
        // The length test below counts the line end: "abcdefgh\r\n" is 10 bytes and is skipped.
        QByteArray line = lines[i].left(kListLineChars);
        if (line.size() <= kShortLine)
            continue;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype url = line.indexOf(kUrlMarker);
        // Without a URL marker the name keeps the previous line's text, as the other fields do.
        if (url >= 0)
            f.name = line.left(std::min<qsizetype>(url, kTextLimit - 1));
        takeListField(line, kUrlMarker, kStartMarker, kTextLimit, f.address);
        takeListField(line, kStartMarker, kEndMarker, kTextLimit, f.start);
        takeListField(line, kEndMarker, kRepeatMarker, kTextLimit, f.end);
        takeListField(line, kRepeatMarker, kProgMarker, kTextLimit, f.repeat);
        takeListField(line, kProgMarker, kWndMarker, kProgramLimit, f.program);
        takeListField(line, kWndMarker, nullptr, kWindowLimit, f.window);
        // i counts every split line, skipped short ones included, so it matches the same splitting
        // that removeRows does.
        if (line.contains(kProgMarker) && line.contains(kWndMarker))
            rows.append(ListRow{f, i});
    }
    return rows;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // When the write did not succeed, commit returns false and the old file stays in place.
    return file.commit();
}

ScheduleList::ScheduleList(QString folder) : folder_(std::move(folder)) {}

QString ScheduleList::filePath() const {
    return folder_ + QStringLiteral("/schedule.log");
}

bool ScheduleList::load() {
    rows_.clear();
    {
        QFile create(filePath());
        (void)create.open(QIODevice::Append);
    }
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        platform::messageBox(
            QStringLiteral(
                "Cannot open the scheduler file %1. Probably there are no scheduled recordings")
                .arg(filePath()));
        return false;
    }
    rows_ = rowsFromFile(file.readAll());
    return true;
}

void ScheduleList::merge(const EntryTexts& pending) {
    for (ListRow& row : rows_) {
        // Names match byte for byte. The first such row takes all seven texts, and the whole file
        // is rewritten because that row's line may be anywhere in it.
        if (row.texts.name == pending.name) {
            row.texts = pending;
            rewriteFromRows();
            return;
        }
    }
    QFile file(filePath());
    // If the open or the write fails, the rows are not extended.
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray bytes = file.readAll();
    // A last line without its end must not swallow the new one.
    QByteArray added =
        !bytes.isEmpty() && !bytes.endsWith('\n') ? QByteArray("\r\n") : QByteArray();
    added += appendFormLine(pending);
    if (file.write(added) != added.size())
        return;
    bytes += added;
    // The new line is the last one splitLines finds in the extended bytes: two existing lines plus
    // the added one give index 2.
    rows_.append(ListRow{pending, int(splitLines(bytes).size()) - 1});
}

bool ScheduleList::rewriteFromRows() {
    QByteArray bytes;
    for (int i = 0; i < rows_.size(); ++i) {
        bytes += rewriteFormLine(rows_[i].texts);
        // Each row is written as one line in order, so its position becomes its line index.
        rows_[i].line = i;
    }
    return writeFileAtomically(filePath(), bytes);
}

bool ScheduleList::removeRows(const QList<int>& chosen) {
    QList<int> dropped;
    // Out-of-range indexes are ignored; each valid index names that row's file line.
    for (int index : chosen)
        if (index >= 0 && index < rows_.size())
            dropped.append(rows_[index].line);
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = splitLines(file.readAll());
    file.close();
    QByteArray kept;
    // Kept lines are copied byte for byte with their own line ends.
    for (int i = 0; i < lines.size(); ++i)
        if (!dropped.contains(i))
            kept += lines[i];
    // The kept lines go to "s1.txt" first, then over the list.
    const QString temporary = folder_ + QStringLiteral("/s1.txt");
    // && short-circuits, so when the temporary copy cannot be written the list file is not
    // touched.
    const bool ok = writeFileAtomically(temporary, kept) && writeFileAtomically(filePath(), kept);
    QFile::remove(temporary);
    // load runs whether or not the writes succeeded, so the rows and their line indexes match
    // whatever the file now holds.
    load();
    return ok;
}

} // namespace scheduler
