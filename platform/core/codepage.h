#pragma once
// Conversions between the programs' wide text and the 8-bit text of the
// locale's character set, which is what text files and the command lines of
// other programs carry. A character the character set cannot represent
// becomes "?", and a converted text holding "?" counts as unusable wherever
// a narrow copy of a path is needed.

#include <QByteArray>
#include <QString>

namespace platform {

// Name of the character set used for 8-bit text (for example "UTF-8").
// A plain ASCII ("C") locale is taken as UTF-8, as the rest of the desktop does.
QByteArray ansiCodeSetName();

// Wide text to 8-bit text; unrepresentable characters become '?'.
QByteArray toAnsi(const QString& text);

// 8-bit text to wide text; bytes that do not decode become U+FFFD.
QString fromAnsi(const QByteArray& bytes);

// The narrow copy used for paths handed to other programs: the converted text,
// cut to maxBytes, or empty when the conversion produced a '?'.
QByteArray toAnsiPathOrEmpty(const QString& text, int maxBytes = 1000);

// Wide text as the little-endian UTF-16 bytes other programs receive (the
// copy-data command, profile files), with a zero character after it when
// `terminated`.
QByteArray toUtf16Le(const QString& text, bool terminated = false);

} // namespace platform
