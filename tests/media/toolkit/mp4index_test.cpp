// The random-access index of fragmented MP4 files set right: entries that
// lead nowhere take the place of the entry before them, in both widths of
// the index, and nothing else in the file changes.
#include "platform/media/mp4index.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

using platform::media::repairRandomAccessIndex;

namespace {

QByteArray u32(quint32 v) {
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}
QByteArray u64(quint64 v) {
    QByteArray b(8, 0);
    qToBigEndian(v, b.data());
    return b;
}
QByteArray box(const char* type, const QByteArray& body) {
    return u32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

// A small file: a header box, fragments of 100 bytes at the given places
// (the gaps filled with media data), and an index of one track with an
// entry per given offset (one byte each for the fragment, run and sample
// numbers).
QByteArray fragmentedFile(const std::vector<quint64>& fragments,
                          const std::vector<quint64>& entries, bool wide) {
    QByteArray file = box("ftyp", "isom");
    for (const quint64 at : fragments) {
        if (quint64(file.size()) < at)
            file += box("mdat", QByteArray(int(at - quint64(file.size()) - 8), 'x'));
        file += box("moof", QByteArray(92, 'm'));
    }
    QByteArray tfra = QByteArray(1, char(wide ? 1 : 0)) + QByteArray(3, 0) + u32(1) + u32(0) +
                      u32(quint32(entries.size()));
    quint64 time = 0;
    for (const quint64 at : entries) {
        tfra += wide ? u64(time) + u64(at) : u32(quint32(time)) + u32(quint32(at));
        tfra += QByteArray("\x01\x01\x01", 3);
        time += 1000;
    }
    const QByteArray mfro = box("mfro", u32(0) + u32(0)); // size set below
    QByteArray mfra = box("mfra", box("tfra", tfra) + mfro);
    qToBigEndian(quint32(mfra.size()), mfra.data() + mfra.size() - 4);
    return file + mfra;
}

struct IndexCase {
    const char* name;
    bool wide;
    std::vector<quint64> entries;
    int changed;
    std::vector<int> sources; // which entry of the index before each one is after
};

} // namespace

TEST(Mp4RandomAccessIndex, EntriesLeadingNowhereTakeTheEntryBefore) {
    const std::vector<quint64> fragments = {200, 600, 1000};
    const IndexCase cases[] = {
        {"a sound index", false, {200, 600, 1000}, 0, {0, 1, 2}},
        {"the last entry at 0", false, {200, 600, 1000, 0}, 1, {0, 1, 2, 2}},
        {"64-bit, the last at 0", true, {200, 600, 0}, 1, {0, 1, 1}},
        {"two in a row, one inside a fragment", true, {200, 0, 650}, 2, {0, 0, 0}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("f.mp4"));
        const QByteArray before = fragmentedFile(fragments, c.entries, c.wide);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(before);
        out.close();
        EXPECT_EQ(repairRandomAccessIndex(path), c.changed);
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Whole entries are copied: times and numbers with their offsets.
        const qsizetype entrySize = c.wide ? 19 : 11;
        const qsizetype first = before.size() - 16 - qsizetype(c.entries.size()) * entrySize;
        QByteArray expected = before;
        for (size_t i = 0; i < c.sources.size(); ++i)
            expected.replace(first + qsizetype(i) * entrySize, entrySize,
                             before.mid(first + c.sources[i] * entrySize, entrySize));
        EXPECT_EQ(in.readAll(), expected);
    }
}

TEST(Mp4RandomAccessIndex, FilesWithoutAReadableIndexAreLeftAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = fragmentedFile({200}, {200, 0}, false);
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"no index", whole.left(300)},
        {"an index longer than the file", whole.left(whole.size() - 4) + u32(4096)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("g.mp4"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        EXPECT_EQ(repairRandomAccessIndex(path), -1);
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), c.content);
    }
    EXPECT_EQ(repairRandomAccessIndex(dir.filePath(QStringLiteral("missing.mp4"))), -1);
}
