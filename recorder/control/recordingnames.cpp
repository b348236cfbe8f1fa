/*
 * Builds recording file names: the extension comes from the protocol's format descriptor,
 * characters a file name may not hold are dropped, and a clash with an entry already in the folder
 * gets a bracketed number. recordingPathFor ties these together by choosing the base, checking the
 * folder, listing its entries and handing them to uniqueRecordingName.
 */
#include "recorder/control/recordingnames.h"

#include "platform/core/messagebox.h"
#include "recorder/core/formats.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

QString recordingExtension(int protocol) {
    return QString::fromLatin1(formatDescriptor(protocol).extension);
}

QString cleanRecordingName(const QString& name) {
    static const QString dropped = QStringLiteral("\\/:*<|?&=%\"");
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        if (c.unicode() >= 32 && !dropped.contains(c))
            out += c;
    return out;
}

QString uniqueRecordingName(const QString& fileName, const QStringList& existing) {
    const QString clean = cleanRecordingName(fileName);
    QString base = clean, extension;
    // The two-part DVD extension is looked for first, because lastIndexOf alone would split
    // "clip.dvd.mpg" into "clip.dvd" and ".mpg", and the number would land between them.
    const qsizetype dvd = clean.indexOf(QLatin1String(".dvd.mpg"), 0, Qt::CaseInsensitive);
    if (dvd >= 0) {
        base = clean.left(dvd);
        extension = clean.mid(dvd);
    } else {
        const qsizetype dot = clean.lastIndexOf(u'.');
        // A dot counts as the extension only within the last five characters, so "clip.wmv"
        // splits, while a dot early in a long name stays in the base.
        if (dot >= 0 && clean.size() - dot <= 5) {
            base = clean.left(dot);
            extension = clean.mid(dot);
        }
    }
    bool clash = false;
    int largest = 0;
    for (const QString& name : existing) {
        if (!name.contains(base, Qt::CaseInsensitive))
            continue;
        clash = true;
        const qsizetype open = name.indexOf(u'[');
        if (open < 0)
            continue;
        int n = 0;
        for (qsizetype i = open + 1; i < name.size() && name[i].isDigit(); ++i)
            n = n * 10 + name[i].digitValue();
        largest = std::max(largest, n);
    }
    if (!clash)
        return base + extension;
    // Clashes without any number give [2]. With "clip.wmv" and "clip[3].wmv" present, largest is 3
    // and the result is "clip[4].wmv".
    return QStringLiteral("%1[%2]").arg(base).arg(largest > 0 ? largest + 1 : 2) + extension;
}

std::optional<QString> recordingPathFor(const QString& baseName, const QString& folder,
                                        int protocol) {
    QString base = baseName;
    while (base.startsWith(u' '))
        base.remove(0, 1);
    QString name;
    if (base.isEmpty() || base.contains(QLatin1String("PLQap")))
        name = QStringLiteral("PLQap") + recordingExtension(protocol);
    else
        name = base + recordingExtension(protocol);
    // Only the file part is kept.
    name = name.mid(name.lastIndexOf(u'/') + 1);
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        platform::messageBox(QStringLiteral("Cannot find recording folder %1.\n\nTo setup a "
                                            "recording folder click Settings/Tools/Setup Storage "
                                            "folder.")
                                 .arg(folder));
        return std::nullopt;
    }
    const QStringList existing = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    return dir.filePath(uniqueRecordingName(name, existing));
}

} // namespace recorder
