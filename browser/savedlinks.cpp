/*
 * Reads, appends to and rewrites the links file, whose lines are 8-bit text converted with the
 * platform's code page. linkFileLines is the shared parser. saveLink appends without rewriting.
 * deleteLink writes the kept lines to a copy beside the file and renames it over the original, so
 * a failure leaves the file as it was.
 */
#include "browser/savedlinks.h"

#include "browser/parameters.h"
#include "platform/core/codepage.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace browser {
namespace {

bool readFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

QStringList linkFileLines(const QByteArray& bytes) {
    QList<QByteArray> raw = bytes.split('\n');
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", and the last piece is dropped; an empty file
    // gives one empty piece and so no lines.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast(); // after the last line end
    QStringList lines;
    lines.reserve(raw.size());
    for (QByteArray& line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(platform::fromAnsi(line).left(kMaxAddressChars));
    }
    return lines;
}

QStringList savedLinksFrom(const QByteArray& bytes) {
    QStringList links;
    for (const QString& line : linkFileLines(bytes))
        if (line.contains(u'.'))
            links.append(line);
    return links;
}

QStringList loadSavedLinks(const QString& path) {
    QByteArray bytes;
    if (!readFile(path, bytes))
        return {};
    return savedLinksFrom(bytes);
}

LinkSave saveLink(const QString& path, const QString& address) {
    QByteArray bytes;
    if (QFileInfo::exists(path) && !readFile(path, bytes))
        return LinkSave::NotSaved;
    for (const QString& line : linkFileLines(bytes))
        if (line.contains(address))
            return LinkSave::Known;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return LinkSave::NotSaved;
    QByteArray line = platform::toAnsi(address) + "\r\n";
    // Example: a file holding "x.org" with no final line end gets "\r\nnew.org\r\n" appended, so
    // the two links stay on separate lines.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        line.prepend("\r\n"); // the last line had no end of its own
    return file.write(line) == line.size() && file.flush() ? LinkSave::Added : LinkSave::NotSaved;
}

bool deleteLink(const QString& path, const QString& address) {
    QByteArray bytes;
    if (!readFile(path, bytes))
        return false;
    // The kept lines keep their bytes; only the line ends become CR LF.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray kept;
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // An exact match on the whole line, which is not cut to the address limit.
        if (platform::fromAnsi(line) != address)
            kept += line + "\r\n";
    }
    const QString copy = QFileInfo(path).absolutePath() + u'/' + QLatin1String(kLinksCopyFileName);
    {
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(kept) != kept.size() || !file.flush()) {
            file.close();
            // A partial copy is removed so it is never mistaken for a links file.
            QFile::remove(copy);
            return false;
        }
    }
    // rename(2) replaces the file in one step.
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(copy);
        return false;
    }
    return true;
}

} // namespace browser
