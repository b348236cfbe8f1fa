// Uncompressed AVI recordings of 1280x720 pictures, which pass 4 GiB in
// about a minute: recorded past it through the engine, and recorded until a
// file system just larger than that is full. Players read such files only
// through the OpenDML extension: the first RIFF list ("AVI ") followed by
// "AVIX" lists, an extended header with the whole frame count, and an index
// of indexes per stream.

#include "../recording/recordingworld.h"

#include "recorder/core/settingsstore.h"
#include "tests/support/largefiles.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/runningrecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <cstdio>
#include <vector>

using recorder::settingsStore;
using testsupport::kFourGiB;
using testsupport::waitUntil;

namespace {

const QRect kArea(0, 0, 1280, 720);
// Past 4 GiB by this much: several seconds of pictures lie beyond it.
constexpr qint64 kBeyond = qint64(400) << 20;
// The file written, and some to spare.
constexpr qint64 kRoomNeeded = kFourGiB + kBeyond + (qint64(1) << 30);

quint32 le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The top-level lists of an AVI file, in order.
struct RiffList {
    QByteArray form; // "AVI " or "AVIX"
    qint64 offset = 0;
    qint64 size = 0; // with its 8-byte head
};

struct AviLayout {
    std::vector<RiffList> lists;
    qint64 end = 0;          // where the last list ends
    qint64 totalFrames = -1; // of the OpenDML header; -1 without one
    int streamIndexes = 0;   // indexes of indexes in the stream headers
    qint64 frameBytes = 0;   // of a picture, as its first chunk holds it
};

AviLayout readAviLayout(const QString& path) {
    AviLayout out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (qint64 at = 0; at + 12 <= f.size();) {
        f.seek(at);
        const QByteArray head = f.read(12);
        if (head.left(4) != "RIFF")
            break;
        const qint64 size = qint64(le32(head, 4)) + 8;
        out.lists.push_back({head.mid(8, 4), at, size});
        at += size + (size & 1);
        out.end = at;
    }
    // The header list comes first in the first list; the pictures ("movi") after it.
    f.seek(0);
    const QByteArray start = f.read(256 * 1024);
    const qsizetype movi = start.indexOf("movi");
    const QByteArray header = start.left(movi < 0 ? start.size() : movi);
    const qsizetype dmlh = header.indexOf("dmlh");
    if (dmlh >= 0 && dmlh + 12 <= header.size())
        out.totalFrames = le32(header, dmlh + 8);
    for (qsizetype at = header.indexOf("indx"); at >= 0; at = header.indexOf("indx", at + 4))
        ++out.streamIndexes;
    // The size of a picture: the first picture chunk's ("00db" or "00dc")
    // after the start of the data, past the sound's chunks and list heads.
    for (qsizetype at = movi < 0 ? start.size() : movi + 4; at + 8 <= start.size();) {
        const QByteArray id = start.mid(at, 4);
        if (id == "LIST") {
            at += 12;
            continue;
        }
        const qsizetype size = le32(start, at + 4);
        if (id.endsWith("db") || id.endsWith("dc")) {
            out.frameBytes = size;
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

void expectOpenDml(const QString& file, long long videoFrames) {
    const AviLayout avi = readAviLayout(file);
    ASSERT_GE(avi.lists.size(), 2u) << "a single RIFF list cannot hold more than 4 GiB";
    EXPECT_EQ(avi.lists.front().form, QByteArray("AVI "));
    for (size_t i = 1; i < avi.lists.size(); ++i)
        EXPECT_EQ(avi.lists[i].form, QByteArray("AVIX")) << "list " << i;
    EXPECT_EQ(avi.end, QFileInfo(file).size()) << "the lists make up the whole file";
    EXPECT_EQ(avi.totalFrames, videoFrames) << "the extended header counts every frame";
    EXPECT_EQ(avi.streamIndexes, 2) << "an index of indexes for the picture and the sound";
}

class BigAvi : public RecordingWorld {
protected:
    void SetUp() override {
        RecordingWorld::SetUp();
        recorder::Settings& s = settings();
        s.Protocol = 5;
        s.xTop = kArea.left();
        s.yTop = kArea.top();
        s.xBottom = kArea.right() + 1;
        s.yBottom = kArea.bottom() + 1;
    }
};

} // namespace

TEST_F(BigAvi, RecordingPastFourGibibytesPlaysToTheEnd) {
    const QString room = testsupport::roomFor(settings().RecordingFolder, kRoomNeeded);
    ASSERT_TRUE(room.isEmpty()) << room.toStdString();
    settingsStore().saveSettings();
    const QString file = settings().RecordingFolder + QStringLiteral("/long.avi");
    const testsupport::RemovedAtEnd removed(file);
    ASSERT_EQ(start(file), 1) << world.shownMessages().join(u'|').toStdString();
    const qint64 target = kFourGiB + kBeyond;
    const bool passed = waitUntil(
        [&] { return QFileInfo(file).size() >= target || !host.failure.isEmpty(); }, 280000);
    const qint64 stopAt = recorder::steadyNowMs();
    engine.stop();
    const double seconds = double(stopAt - engine.runningSinceMs()) / 1000;
    ASSERT_TRUE(host.failure.isEmpty()) << host.failure.toStdString();
    ASSERT_TRUE(passed) << "the file stayed at " << QFileInfo(file).size() << " bytes";
    std::printf("%.2f GB in %.1f s of recording\n", double(QFileInfo(file).size()) / 1e9, seconds);

    const testsupport::ProbeResult p = testsupport::probeFile(file);
    expectRecording(p, seconds, 25, true, 1, 0.1);
    ASSERT_TRUE(p.video());
    EXPECT_EQ(p.video()->width, kArea.width());
    EXPECT_EQ(p.video()->height, kArea.height());
    expectOpenDml(file, p.video()->packets);

    const testsupport::TailDecode tail = testsupport::decodeTail(file);
    EXPECT_TRUE(tail.ok) << tail.errors.toStdString();
    EXPECT_GE(tail.videoFrames, 23) << "the last second decodes";
    EXPECT_GT(tail.audioFrames, 0) << "the sound goes on to the end";
}

// The recorder itself, with a file system that fills up a little past
// 4 GiB: it stops with its message, and all it wrote plays, past 4 GiB too.
TEST(BigAviRecorder, FullDiskPastFourGibibytesStopsWithTheMessage) {
    testsupport::RunningRecorder r;
    ASSERT_TRUE(r.ready) << r.recorder->output().toStdString();
    const QString small = r.world.root() + QStringLiteral("/small");
    QDir().mkpath(small);
    // In memory: nothing reaches the disk, and the memory goes with the unmount.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                                {"-t", "tmpfs", "-o", "size=4300m", "tmpfs", small}),
              0)
        << "cannot mount a file system of 4300 MB";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
    } unmount{small};
    r.set({{"Protocol: ", "5"},
           {"xTop: ", QString::number(kArea.left())},
           {"yTop: ", QString::number(kArea.top())},
           {"xBottom: ", QString::number(kArea.right() + 1)},
           {"yBottom: ", QString::number(kArea.bottom() + 1)},
           {"Recording Folder: ", small}});
    r.world.clearShownMessages();
    r.runsSeen = r.trace().count("RUNNING");
    r.recordKey();
    const bool told = waitUntil(
        [&] {
            return r.world.shownMessages().join('|').contains(
                "The recording stopped because of an error");
        },
        280000);
    const QString file = small + QStringLiteral("/PLQap.avi");
    ASSERT_TRUE(told) << r.world.shownMessages().join('|').toStdString();
    EXPECT_TRUE(r.world.shownMessages().join('|').contains(file));
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, kFourGiB);

    const testsupport::ProbeResult p = testsupport::probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_TRUE(p.video());
    // The frames found hold nearly all the file: those past 4 GiB too.
    const qint64 frameBytes = readAviLayout(file).frameBytes;
    ASSERT_GT(frameBytes, 0);
    EXPECT_GT(double(p.video()->packets) * double(frameBytes), 0.95 * double(size))
        << "the recorder's trace: " << r.trace().right(1500).toStdString();
    const testsupport::TailDecode tail = testsupport::decodeTail(file);
    EXPECT_TRUE(tail.ok) << tail.errors.toStdString();
    EXPECT_GE(tail.videoFrames, 20) << "the end of what was written decodes";
    ASSERT_TRUE(platform::findWindow(testsupport::RunningRecorder::kPanel))
        << "the recorder goes on";
}
