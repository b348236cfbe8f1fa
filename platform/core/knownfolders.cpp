/*
 * Finds per-user and install folders through Qt's standard locations and the executable's folder.
 * programFolder can be overridden through setProgramFolder, and programFilesFolder and programPath
 * build on it.
 */
#include "platform/core/knownfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

QString createdOrEmpty(const QString& folder) {
    if (folder.isEmpty())
        return {};
    // mkpath also creates missing parents, and it succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return {};
    return QDir::cleanPath(folder);
}

} // namespace

QString appDataFolder() {
    return createdOrEmpty(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString myVideosFolder() {
    return createdOrEmpty(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
}

QString programFilesFolder() {
    // For a program folder /opt/p/bin this gives /opt/p/lib.
    const QString lib = QDir::cleanPath(programFolder() + QStringLiteral("/../lib"));
    return QFileInfo(lib).isDir() ? lib : QString();
}

namespace {
QString g_programFolder; // set once at start-up (or by a test) before other threads run
} // namespace

void setProgramFolder(const QString& folder) {
    g_programFolder = folder;
}

QString programFolder() {
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    QString folder = QCoreApplication::applicationDirPath();
    // When Qt reports no application folder, the working directory stands in.
    if (folder.isEmpty())
        folder = QDir::currentPath();
    return QDir::cleanPath(folder);
}

QString programPath(const QString& name) {
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.startsWith(QStringLiteral("./")))
        n.remove(0, 2);
    if (n.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        n.chop(4);
    // An absolute name is returned with only those cuts applied; nothing checks that it exists.
    if (QDir::isAbsolutePath(n))
        return n;
    return programFolder() + u'/' + n;
}

} // namespace platform
