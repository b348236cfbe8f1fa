/*
 * Prepares the process environment before the page engine starts. A superuser run turns the
 * engine's sandbox off. XDG_RUNTIME_DIR is replaced unless it already names a directory that the
 * effective user owns with mode exactly 0700; the replacement is made under the temporary folder.
 */
#include "browser/engineenvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace browser {

bool isPrivateRuntimeFolder(const QString& folder, unsigned uid) {
    if (folder.isEmpty())
        return false;
    struct stat st = {};
    // lstat, not stat: a symbolic link, even one to a private folder, fails S_ISDIR and is never
    // accepted.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 0777) == 0700;
}

QString makePrivateRuntimeFolder(const QString& parent, unsigned uid) {
    const QString folder = parent + QStringLiteral("/brisco-runtime-%1").arg(uid);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (isPrivateRuntimeFolder(folder, uid))
        return folder;
    // The name is taken by someone else's folder or a file: a fresh one.
    QByteArray pattern = QFile::encodeName(folder) + ".XXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, so pattern then
    // holds the real name.
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

void prepareEngineEnvironment() {
    const unsigned uid = ::geteuid();
    if (uid == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!isPrivateRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), uid)) {
        const QString folder = makePrivateRuntimeFolder(QDir::tempPath(), uid);
        if (!folder.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
}

} // namespace browser
