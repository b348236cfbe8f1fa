#pragma once
// Installing the build with `cmake --install` into a prefix of a test, and
// what an installed tree holds.

#include <QString>
#include <QStringList>

namespace installtest {

// The program folder of an installation, relative to its prefix.
inline constexpr char kProgramFolder[] = "lib/pellora-video-capture";

struct InstallResult {
    int exitCode = -1;
    QString output;
};

// Runs `cmake --install` on this build with `prefix` (and DESTDIR `destdir`
// when it is not empty).
InstallResult installBuild(const QString& prefix, const QString& destdir = {});

// One line per entry below `root`: relative path, kind, size, permissions and
// modification time, sorted; two equal snapshots mean nothing was written.
QStringList treeSnapshot(const QString& root);

// Sets or clears the write permission of everything below `root`.
void setTreeWritable(const QString& root, bool writable);

} // namespace installtest
