/*
 * Answers mount questions through QStorageInfo. mountOf finds the volume that holds a path and
 * classifies its file-system type, and isMounted scans the mounted volumes for an exact root.
 */
#include "platform/core/mounts.h"

#include <QDir>
#include <QStorageInfo>

namespace platform {

MountInfo mountOf(const QString& path) {
    MountInfo info;
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return info;
    info.mountPoint = QDir::cleanPath(storage.rootPath());
    info.fileSystemType = QString::fromLatin1(storage.fileSystemType());
    static const char* const networkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs",
                                               "fuse.sshfs", "9p", "afs", "ceph", "glusterfs"};
    // Type names must match exactly, so "fuse.sshfs" counts but no other "fuse." type does.
    for (const char* type : networkTypes)
        if (info.fileSystemType == QLatin1String(type))
            info.network = true;
    return info;
}

bool isMounted(const QString& mountPoint) {
    const QString wanted = QDir::cleanPath(mountPoint);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (QDir::cleanPath(volume.rootPath()) == wanted)
            return true;
    return false;
}

} // namespace platform
