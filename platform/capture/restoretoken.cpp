#include "platform/capture/restoretoken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::capture {

namespace {

// Portals hand out UUIDs; anything printable and short is taken as it is.
constexpr qsizetype kLongestToken = 256;

bool plausible(const QString& token) {
    if (token.isEmpty() || token.size() > kLongestToken)
        return false;
    for (QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

} // namespace

QString readRestoreToken(const QString& file) {
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString token = QString::fromLatin1(f.read(kLongestToken + 2)).trimmed();
    return plausible(token) ? token : QString();
}

bool writeRestoreToken(const QString& file, const QString& token) {
    if (file.isEmpty())
        return false;
    if (token.isEmpty())
        return !QFileInfo::exists(file) || QFile::remove(file);
    if (!plausible(token))
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Whoever holds the token may share the screen again without a question.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(token.toLatin1() + '\n');
    return f.commit();
}

} // namespace platform::capture
