/*
 * Decides which folder entries are recordings and turns each into a RecordingEntry holding the
 * name, the extension, the size and the local modification time. It also gives the size and time
 * texts and the column order the list uses.
 */
#include "recorder/recordings/recordingentry.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

QString entryExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at index 0 is a leading dot, not an extension: .hidden gives an empty extension, while
    // a.b.mpg gives mpg.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

bool isListedRecordingName(const QString& name) {
    if (name.lastIndexOf(u'.') <= 0)
        return false;
    const QString extension = entryExtension(name).toLower();
    // This is a containment test on the last extension, lower-cased: clip.MP4 and x.mpeg2 pass,
    // but a.mpg.part does not.
    for (const char* kind : {"wmv", "mpg", "mpeg", "avi", "mp4"})
        if (extension.contains(QLatin1String(kind)))
            return true;
    return false;
}

QString sizeText(std::uint64_t bytes) {
    // The size is shown in mebibytes with three decimals, so 1572864 bytes gives 1.500.
    return QString::asprintf("%.3f", double(bytes) / 1024.0 / 1024.0);
}

QString modifiedText(const QDateTime& local) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = local.date();
    const QTime time = local.time();
    const auto twoDigits = [](int v) {
        return v < 10 ? QStringLiteral("0%1").arg(v) : QString::number(v);
    };
    // An invalid date uses month 1 so the table index stays in range. Example output: Mar/05
    // 09:07.
    const int month = date.isValid() ? date.month() : 1;
    return QStringLiteral("%1/%2 %3:%4")
        .arg(QLatin1String(kMonths[month - 1]), twoDigits(date.day()), twoDigits(time.hour()),
             twoDigits(time.minute()));
}

int compareEntries(const RecordingEntry& a, const RecordingEntry& b, int column) {
    switch (column) {
    case ColumnFileName:
        return QString::compare(a.name, b.name, Qt::CaseInsensitive);
    case ColumnType:
        return QString::compare(a.extension, b.extension, Qt::CaseInsensitive);
    case ColumnSize:
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    case ColumnModified:
        // The order is reversed so that newer files come first.
        return a.modified > b.modified ? -1 : (a.modified < b.modified ? 1 : 0);
    default:
        return 0;
    }
}

bool listRecordingFolder(const QString& folder, std::vector<RecordingEntry>& out) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !QFileInfo(folder).isReadable())
        return false;
    // Directories are listed and then skipped below, so a folder with a recording-like name such
    // as x.mpg is left out. NoSort keeps the order the file system gives.
    const QFileInfoList found = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::NoSort);
    for (const QFileInfo& info : found) {
        const QString name = info.fileName();
        if (!isListedRecordingName(name) || info.isDir())
            continue;
        // The size and time come from the folder entry, so a file another
        // program holds open is listed as it stands.
        RecordingEntry entry;
        entry.name = name;
        entry.extension = entryExtension(name);
        entry.size = std::uint64_t(info.size());
        entry.modified = info.lastModified().toLocalTime();
        // Entries are appended, since out is not cleared here; on failure nothing is added.
        out.push_back(std::move(entry));
    }
    return true;
}

} // namespace recorder
