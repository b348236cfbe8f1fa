// A DVD recording of more than 1 GiB made into a DVD folder from the
// recordings list: DVD players read title files of at most 1 GiB, so the
// title is written in parts (VTS_01_1.VOB, VTS_01_2.VOB, ...), and the
// title's tables must still cover the whole recording.

#include "platform/core/knownfolders.h"
#include "recorder/core/settingsstore.h"
#include "recorder/recordings/authoringtool.h"
#include "recorder/recordings/dvdauthoring.h"
#include "recorder/recordings/recordingsshell.h"
#include "recorder/recordings/windows/makedvddlg.h"
#include "recorder/recordings/windows/recordingslist.h"
#include "recorder/recordings/windows/viewdlg.h"
#include "tests/support/largefiles.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>

#include <cstdio>

using namespace recorder;
using namespace testsupport;

namespace {

constexpr qint64 kOneGiB = qint64(1) << 30;
const QString kName = QStringLiteral("Long evening.dvd.mpg");

// A PAL DVD program stream of about 1.1 GB at the highest DVD rate (9 Mbit/s
// of noisy pictures and 224 kbit/s of MPEG audio), as a DVD recording of
// a quarter of an hour gives. Made in seconds: 20 s are encoded, then
// repeated with rising times into one stream. Empty with `why` on failure.
QString makeLongDvdRecording(const QString& folder, QString& why) {
    const QString part = folder + QStringLiteral("/part.mpg");
    const QString file = folder + u'/' + kName;
    const auto run = [&](const QStringList& arguments) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
        if (ffmpeg.waitForFinished(180000) && ffmpeg.exitCode() == 0)
            return true;
        why = QString::fromUtf8(ffmpeg.readAllStandardError()).right(2000);
        return false;
    };
    const bool made =
        run({"-f",       "lavfi", "-i",       "testsrc2=size=720x576:rate=25,noise=alls=40:allf=t",
             "-f",       "lavfi", "-i",       "sine=frequency=440:sample_rate=48000",
             "-t",       "20",    "-target",  "pal-dvd",
             "-b:v",     "9000k", "-minrate", "9000k",
             "-maxrate", "9000k", "-bufsize", "1835k",
             "-c:a",     "mp2",   "-b:a",     "224k",
             part}) &&
        run({"-stream_loop", "45", "-i", part, "-c", "copy", "-f", "dvd", "-muxrate", "10080k",
             "-packetsize", "2048", "-muxpreload", "0.5", "-muxdelay", "0.7", file});
    QFile::remove(part);
    return made ? file : QString();
}

// The length of the DVD folder's first title, in seconds, from its tables
// (lsdvd); -1 when it cannot be read.
double titleSeconds(const QString& dvdFolder) {
    QProcess lsdvd;
    lsdvd.start(QStringLiteral("lsdvd"), {QStringLiteral("-t"), QStringLiteral("1"), dvdFolder});
    if (!lsdvd.waitForFinished(30000))
        return -1;
    static const QRegularExpression length(QStringLiteral("Length: (\\d+):(\\d+):(\\d+)\\.(\\d+)"));
    const auto m = length.match(QString::fromUtf8(lsdvd.readAllStandardOutput()));
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt() +
           m.captured(4).toInt() / 1000.0;
}

} // namespace

TEST(BigDvd, RecordingPastOneGibibyteIsSplitIntoTitlePartsCoveringItAll) {
    TempWorld world;
    platform::setProgramFolder(builtProgramFolder());
    const QString folder = world.root() + QStringLiteral("/recordings");
    QDir().mkpath(folder);
    SettingsStore& store = settingsStore();
    store.record = Settings{};
    store.record.RecordingFolder = folder;
    store.DataFolder = world.dataFolder();
    QDir().mkpath(store.DataFolder + QStringLiteral("/DA"));
    dvdState().DvdInProgress = -1;
    // The recording and its DVD folder, and some to spare.
    const QString room = roomFor(folder, 3 * kOneGiB);
    ASSERT_TRUE(room.isEmpty()) << room.toStdString();

    QString why;
    const QString source = makeLongDvdRecording(folder, why);
    ASSERT_FALSE(source.isEmpty()) << why.toStdString();
    const RemovedAtEnd removed(source);
    const qint64 sourceSize = QFileInfo(source).size();
    ASSERT_GT(sourceSize, kOneGiB);
    const ProbeResult recorded = probeFile(source);
    ASSERT_TRUE(recorded.ok) << recorded.error.toStdString();

    const QString dvd = dvdFolderFor(folder, kName);
    struct RemoveDvd {
        QString path;
        ~RemoveDvd() { QDir(path).removeRecursively(); }
    } removeDvd{dvd};
    DesktopShell shell;
    ViewDlg* list = openRecordingsList(shell, nullptr, true);
    ASSERT_EQ(list->list()->rowCount(), 1);
    list->list()->selectRow(0);
    QElapsedTimer authoring;
    authoring.start();
    list->runCommand(ViewDlg::MakeDvdIsoFiles);
    MakeDvdDlg* progress = MakeDvdDlg::instance();
    ASSERT_NE(progress, nullptr);
    const bool done = waitUntil([&] { return progress->progressText() == "Done"; }, 240000);
    std::printf("%.2f GB authored in %.1f s\n", double(sourceSize) / 1e9,
                double(authoring.elapsed()) / 1000);
    EXPECT_TRUE(done) << progress->progressText().toStdString()
                      << world.shownMessages().join('|').toStdString()
                      << authoringTool().output().right(1000).toStdString();
    EXPECT_GE(progress->progressValue(), 90);
    progress->cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(done);
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join('|').toStdString();

    const QDir titles(dvd + QStringLiteral("/VIDEO_TS"));
    const QStringList parts =
        titles.entryList({QStringLiteral("VTS_01_*.VOB")}, QDir::Files, QDir::Name);
    // VTS_01_0.VOB would hold the title set's menu: none is made.
    ASSERT_GE(parts.size(), 2) << parts.join(',').toStdString();
    EXPECT_EQ(parts[0], "VTS_01_1.VOB");
    EXPECT_EQ(parts[1], "VTS_01_2.VOB");
    qint64 written = 0;
    QStringList paths;
    for (const QString& part : parts) {
        const qint64 size = QFileInfo(titles.filePath(part)).size();
        EXPECT_LE(size, kOneGiB) << part.toStdString();
        written += size;
        paths << titles.filePath(part);
    }
    EXPECT_NEAR(double(written), double(sourceSize), 0.02 * double(sourceSize))
        << "the whole recording is in the title";

    // The title's own tables, and the parts read one after another.
    EXPECT_NEAR(titleSeconds(dvd), recorded.duration, 1.0);
    const ProbeResult joined = probeFile(QStringLiteral("concat:") + paths.join(u'|'));
    ASSERT_TRUE(joined.ok) << joined.error.toStdString();
    EXPECT_NEAR(joined.duration, recorded.duration, 1.0);
    ASSERT_TRUE(joined.video());
    EXPECT_EQ(joined.video()->packets, recorded.video()->packets) << "every frame is in the title";

    platform::setProgramFolder(QString());
    waitUntil([] { return !authoringTool().running(); }, 10000);
}
