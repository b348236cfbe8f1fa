/*
 * Helpers for the install tests: they run cmake's install step for the build into a prefix, take a
 * sorted listing of a folder tree, and add or remove write permission across a tree. installBuild
 * returns cmake's exit code and merged output. treeSnapshot yields one line per entry with
 * relative path, kind, size, permission bits and modification time, so two snapshots differ
 * whenever any of these change. setTreeWritable can make a tree read-only and then writable again.
 */
#include "tests/unit/install/installtree.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace installtest {

InstallResult installBuild(const QString& prefix, const QString& destdir) {
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited DESTDIR is removed when none is requested, so an ordinary install is not
    // redirected.
    if (destdir.isEmpty())
        env.remove(QStringLiteral("DESTDIR"));
    else
        env.insert(QStringLiteral("DESTDIR"), destdir);
    cmake.setProcessEnvironment(env);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(PELLORA_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(PELLORA_BINARY_DIR),
                 QStringLiteral("--prefix"), prefix});
    InstallResult result;
    // A timeout or crash leaves result.exitCode as InstallResult initializes it; the output is
    // read either way.
    if (cmake.waitForFinished(120000) && cmake.exitStatus() == QProcess::NormalExit)
        result.exitCode = cmake.exitCode();
    result.output = QString::fromLocal8Bit(cmake.readAll());
    return result;
}

QStringList treeSnapshot(const QString& root) {
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString kind = info.isSymLink() ? QStringLiteral("link ") + info.symLinkTarget()
                             : info.isDir()   ? QStringLiteral("folder")
                                              : QStringLiteral("file");
        // Folders and links report size 0, so only file sizes appear; permissions are printed in
        // hex.
        lines << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                     .arg(info.filePath().mid(root.size()), kind)
                     .arg(info.isDir() || info.isSymLink() ? 0 : info.size())
                     .arg(int(info.permissions()), 0, 16)
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the listing independent of the order in which the folders are traversed.
    lines.sort();
    return lines;
}

void setTreeWritable(const QString& root, bool writable) {
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup;
    auto apply = [&](const QString& path) {
        const QFileInfo info(path);
        // Links are skipped, because setting permissions on them would act on their targets.
        if (info.isSymLink())
            return;
        QFile::setPermissions(path,
                              writable ? info.permissions() | write : info.permissions() & ~write);
    };
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // The root itself is included along with its contents.
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths)
        apply(path);
}

} // namespace installtest
