// Recordings that end badly: the process killed, the disk full, the sound
// device gone. What was written stays playable and nothing hangs.

#include "recordingworld.h"

#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/recordinggraph.h"
#include "tests/support/mediaprobe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <signal.h>

using recorder::settingsStore;
using testsupport::probeFile;
using testsupport::waitUntil;

namespace {

// Runs a shell-free command and returns its standard output; empty on failure.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A small file system of its own, so that the disk can fill up.
class SmallDisk {
public:
    SmallDisk(const QString& path, const QString& size) : path_(path) {
        QDir().mkpath(path);
        QProcess p;
        p.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=") + size, QStringLiteral("tmpfs"), path});
        mounted_ = p.waitForFinished(10000) && p.exitCode() == 0;
        error_ = QString::fromUtf8(p.readAllStandardError());
    }
    ~SmallDisk() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path_});
    }
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }

private:
    QString path_;
    bool mounted_ = false;
    QString error_;
};

} // namespace

// The recorder's own process is killed while it writes: the file keeps all
// but its last seconds, as a player reads it.
TEST_F(RecordingWorld, KilledRecordingsStillPlay) {
    const QString recorder =
        testsupport::builtProgramFolder() + QStringLiteral("/../bench/record_region");
    ASSERT_TRUE(QFileInfo::exists(recorder)) << recorder.toStdString();
    for (const char* name : {"killed.mp4", "killed.avi"}) {
        SCOPED_TRACE(name);
        const QString file = world.root() + u'/' + QLatin1String(name);
        const QString protocol =
            QLatin1String(name).endsWith(QLatin1String("mp4")) ? QStringLiteral("7") : "4";
        QProcess process;
        process.start(recorder, {protocol, "200", "120", "640", "360", "25", "3000", "30", file,
                                 "--with-audio"});
        ASSERT_TRUE(process.waitForStarted());
        // Eight seconds from the moment the recording writes.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }, 15000));
        QElapsedTimer writing;
        writing.start();
        waitUntil([&] { return writing.elapsed() >= 8000; }, 9000);
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
        const auto p = probeFile(file);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        ASSERT_TRUE(p.video() && p.audio());
        // At most the last two and a half seconds are lost.
        EXPECT_GE(p.video()->packets, (8 - 2.5) * 25) << "frames that play";
        EXPECT_GT(p.audio()->packets, 0);
    }
}

// The recording folder fills up: the graph stops by itself, the owner hears
// of it, and the part written plays.
TEST_F(RecordingWorld, FullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
    const QString folder = world.root() + QStringLiteral("/small");
    SmallDisk disk(folder, QStringLiteral("1500k"));
    ASSERT_TRUE(disk.mounted()) << "cannot mount a small file system: "
                                << disk.error().toStdString();
    const QString& failure = host.failure;
    settings().Protocol = 0;
    settings().VideoBitrate = 6000;
    settingsStore().saveSettings();
    const QString file = folder + QStringLiteral("/full.mpg");
    ASSERT_EQ(start(file), 1) << world.shownMessages().join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !failure.isEmpty(); }, 30000)) << "no failure reported";
    EXPECT_TRUE(engine.stopped());
    EXPECT_EQ(engine.failureText(), failure);
    engine.stop(); // what the recording control does next: harmless now
    const auto p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_TRUE(p.video());
    EXPECT_GT(p.video()->packets, 25) << "more than a second plays";
}

// The sound device goes away mid-recording: the recording ends instead of
// hanging, and what was written plays.
TEST_F(RecordingWorld, LostSoundDeviceEndsTheRecording) {
    const QString module = run(QStringLiteral("pactl"),
                               {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=vanishing"),
                                QStringLiteral("sink_properties=device.description=Vanishing")});
    ASSERT_FALSE(module.isEmpty()) << "cannot add a sound device";
    const QString& failure = host.failure;
    settings().Protocol = 0;
    settings().Spekto = 0;
    settings().AudioSource = QStringLiteral("Monitor of Vanishing");
    settings().AudioOutput = QStringLiteral("Capture");
    settingsStore().saveSettings();
    const QString file = settings().RecordingFolder + QStringLiteral("/lost.mpg");
    const int built = start(file);
    QElapsedTimer running;
    running.start();
    waitUntil([&] { return running.elapsed() >= 3000; }, 4000);
    run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    ASSERT_EQ(built, 1) << world.shownMessages().join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !failure.isEmpty(); }, 15000)) << "the recording hangs";
    EXPECT_TRUE(engine.stopped());
    engine.stop();
    const auto p = probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    ASSERT_TRUE(p.video());
    EXPECT_GT(p.video()->packets, 2 * 25);
}
