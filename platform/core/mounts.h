#pragma once
// Mounted file systems, for running from a removable drive: the drive of a
// path is the mount point of the file system that holds it.

#include <QString>

namespace platform {

struct MountInfo {
    QString mountPoint;     // empty when the path lies on no known mount
    QString fileSystemType; // "vfat", "ext4", "nfs4" ...
    bool network = false;   // a network share (nfs, smb, sshfs ...)
};

MountInfo mountOf(const QString& path);

// True while a file system is mounted exactly at `mountPoint`.
bool isMounted(const QString& mountPoint);

} // namespace platform
