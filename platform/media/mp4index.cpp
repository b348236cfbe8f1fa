/*
 * Repairs a fragmented MP4's random-access index in place. It finds the mfro box in the last 16
 * bytes, reads the mfra box it points to, and checks each tfra entry's offset for a moof box. A
 * bad entry takes the contents of the entry before it. The index is written back only when
 * something changed, and any malformed box gives -1.
 */
#include "platform/media/mp4index.h"

#include <QFile>
#include <QtEndian>

namespace platform::media {

namespace {

quint32 be32(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint32>(b.constData() + at);
}

// Offset 0, or an offset with no full 8-byte box header left in the file, never counts as a
// fragment.
bool fragmentAt(QFile& f, quint64 offset) {
    if (offset == 0 || qint64(offset) + 8 > f.size() || !f.seek(qint64(offset)))
        return false;
    return f.read(8).mid(4, 4) == "moof";
}

} // namespace

int repairRandomAccessIndex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return -1;
    const qint64 size = f.size();
    if (size < 16 || !f.seek(size - 16))
        return -1;
    // The last box says how long the index is.
    const QByteArray mfro = f.read(16);
    // The mfro box is exactly 16 bytes: size, type, version and flags, and then at byte 12 the
    // size of the whole mfra box.
    if (mfro.size() != 16 || be32(mfro, 0) != 16 || mfro.mid(4, 4) != "mfro")
        return -1;
    const qint64 indexSize = be32(mfro, 12);
    if (indexSize < 16 || indexSize > size || !f.seek(size - indexSize))
        return -1;
    const qint64 indexAt = size - indexSize;
    QByteArray index = f.read(indexSize);
    if (index.size() != indexSize || index.mid(4, 4) != "mfra")
        return -1;
    int changed = 0;
    for (qsizetype box = 8; box + 8 <= index.size();) {
        const qsizetype boxSize = be32(index, box);
        if (boxSize < 8 || box + boxSize > index.size())
            return -1;
        if (index.mid(box + 4, 4) == "tfra" && boxSize >= 24) {
            const bool wide = quint8(index[box + 8]) == 1;
            const quint32 lengths = be32(index, box + 16);
            // Version 1 entries hold a 64-bit time and offset, version 0 entries 32-bit ones; each
            // of the three 2-bit fields then adds one more byte than its value. For example,
            // version 0 with lengths 0 gives 8 + 3 = 11 bytes.
            const qsizetype entrySize = (wide ? 16 : 8) + qsizetype((lengths >> 4) & 3) +
                                        qsizetype((lengths >> 2) & 3) + qsizetype(lengths & 3) + 3;
            const quint32 entries = be32(index, box + 20);
            const qsizetype first = box + 24;
            if (first + qsizetype(entries) * entrySize > box + boxSize)
                return -1;
            for (quint32 i = 0; i < entries; ++i) {
                const qsizetype at = first + qsizetype(i) * entrySize;
                const quint64 offset = wide ? qFromBigEndian<quint64>(index.constData() + at + 8)
                                            : be32(index, at + 4);
                if (fragmentAt(f, offset) || i == 0)
                    continue;
                // Entry 0 has nothing before it and stays. A later bad entry copies its
                // predecessor, which may already be a copy, so a run of bad entries all take the
                // last good one.
                index.replace(at, entrySize, index.mid(at - entrySize, entrySize));
                ++changed;
            }
        }
        box += boxSize;
    }
    if (changed > 0 && (!f.seek(indexAt) || f.write(index) != index.size()))
        return -1;
    return changed;
}

} // namespace platform::media
