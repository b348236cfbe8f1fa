#pragma once
// "websites.txt": the addresses the user opened, one per line (8-bit text,
// CR LF ends). Only lines holding a "." are links; others are ignored.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace browser {

inline constexpr char kLinksFileName[] = "websites.txt";
inline constexpr char kLinksCopyFileName[] = "websites1.txt";

// The lines of a links file with their line ends removed, each cut to the
// longest address.
QStringList linkFileLines(const QByteArray& bytes);

// `SavedLinks` as the address list shows them: the lines holding a ".", in
// file order.
QStringList savedLinksFrom(const QByteArray& bytes);

// `SavedLinks` of the file at `path`; empty when it cannot be read.
QStringList loadSavedLinks(const QString& path);

enum class LinkSave {
    Added,    // appended as a new line
    Known,    // a line already holds the address
    NotSaved, // the file could not be read or written
};

// Saves an opened address: appended when no line of the file contains it
// (a substring test). A missing file is created.
LinkSave saveLink(const QString& path, const QString& address);

// Removes every line equal to `address`, keeping the others in order. The
// kept lines are written to "websites1.txt" beside it, which then replaces
// the file. False when the file could not be read or replaced (it is then
// unchanged).
bool deleteLink(const QString& path, const QString& address);

} // namespace browser
