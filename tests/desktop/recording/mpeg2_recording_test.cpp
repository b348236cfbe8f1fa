// MPEG-2 and DVD recordings made through the build dispatcher.

#include "recordingworld.h"

#include "recorder/control/dvdbitrate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/engine/recordingengine.h"
#include "tests/support/mediaprobe.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using recorder::settingsStore;
using testsupport::meanVolumeDb;
using testsupport::probeFile;

// Ten seconds of format 0 must come out as an MPEG program stream. It must carry MPEG-2 video at
// 640 by 360 and MP2 sound at 128 kbit/s, within 1000 bit/s, with no message shown.
TEST_F(RecordingWorld, Mpeg2ProgramStream) {
    settings().Protocol = 0;
    const QString file = record(QStringLiteral("mpeg2.mpg"), 10);
    ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
    const auto p = probeFile(file);
    expectRecording(p, 10, 25, true, 1, 0.6);
    ASSERT_TRUE(p.video());
    EXPECT_EQ(p.formatName, QStringLiteral("mpeg"));
    EXPECT_EQ(p.video()->codec, QStringLiteral("mpeg2video"));
    EXPECT_EQ(p.video()->width, 640);
    EXPECT_EQ(p.video()->height, 360);
    ASSERT_TRUE(p.audio());
    EXPECT_EQ(p.audio()->codec, QStringLiteral("mp2"));
    EXPECT_NEAR(p.audio()->bitRate, 128000, 1000);
    // Plain MPEG-2 declares half its peak rate as its buffer.
    const testsupport::SequenceHeader header = testsupport::readSequenceHeader(file);
    ASSERT_TRUE(header.found);
    // The declared buffer may differ from half the bit rate by up to 16384 bits, one unit of the
    // sequence header's buffer size field.
    EXPECT_NEAR(double(header.bufferBits), header.bitRate / 2.0, 16384);
    EXPECT_GT(meanVolumeDb(file), -40) << "the tone is in the recording";
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
}

// With dual audio the file must hold two sound streams. Each one, read by index 0 and 1, must
// carry the tone above -40 dB.
TEST_F(RecordingWorld, DualAudioGivesTwoSoundStreams) {
    settings().Protocol = 0;
    settings().DualAudio = 1;
    settings().Screen = 0; // the background source, whose pin both plans name
    settings().AudioSource = QStringLiteral("Monitor of Speakers");
    const QString file = record(QStringLiteral("dual.mpg"), 10);
    ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
    const auto p = probeFile(file);
    expectRecording(p, 10, 25, true, 2, 0.6);
    EXPECT_GT(meanVolumeDb(file, 0), -40);
    EXPECT_GT(meanVolumeDb(file, 1), -40);
}

namespace {

// dvdauthor runs twice on the same folder: first with -t to add the file as a title, then with -T
// to write the table of contents. VIDEO_FORMAT in its environment names the TV standard. The
// output of both runs is kept together and reported only on failure. Success needs both exit codes
// to be zero and the first title set's VOB to exist.
bool dvdauthorAccepts(const QString& file, const QString& folder, const char* standard) {
    QProcess author;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIDEO_FORMAT"), QLatin1String(standard));
    author.setProcessEnvironment(env);
    author.setProcessChannelMode(QProcess::MergedChannels);
    author.start(QStringLiteral("dvdauthor"),
                 {QStringLiteral("-o"), folder, QStringLiteral("-t"), file});
    author.waitForFinished(120000);
    QString output = QString::fromUtf8(author.readAll());
    const bool titled = author.exitCode() == 0;
    author.start(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), folder, QStringLiteral("-T")});
    author.waitForFinished(60000);
    output += QString::fromUtf8(author.readAll());
    const bool ok = titled && author.exitCode() == 0 &&
                    QFileInfo::exists(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    if (!ok)
        ADD_FAILURE() << output.toStdString();
    return ok;
}

} // namespace

// There are two DVD cases: NTSC at 720 by 480 and 30000/1001 (about 29.97) frames per second, and
// PAL at 720 by 576 and 25. Each is recorded for ten seconds with 48 kHz sound and must then be
// accepted by dvdauthor under its standard.
TEST_F(RecordingWorld, DvdProgramStreams) {
    struct Case {
        const char* name;
        int dvdMode;
        int height;
        double rate;
        const char* standard;
    } cases[] = {{"ntsc.mpg", 1 | 2 | 32, 480, 30000.0 / 1001, "NTSC"},
                 {"pal.mpg", 1 | 4 | 16, 576, 25, "PAL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().Protocol = 2;
        settings().DvdMode = c.dvdMode;
        settings().MaxFileTime = 7200;
        settingsStore().DvdActive = true;
        // The DVD bit rate must be computed successfully and come out at 3000 before the recording
        // is made.
        ASSERT_EQ(recorder::ComputeDvdVideoBitrate(true), 1);
        EXPECT_EQ(recorder::dvdValues().DvdVideoBitrate, 3000);
        const QString file = record(QLatin1String(c.name), 10);
        ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
        const auto p = probeFile(file);
        expectRecording(p, 10, c.rate, true, 1, 0.6);
        ASSERT_TRUE(p.video() && p.audio());
        EXPECT_EQ(p.video()->width, 720);
        EXPECT_EQ(p.video()->height, c.height);
        EXPECT_NEAR(p.video()->frameRate, c.rate, 0.01);
        EXPECT_EQ(p.audio()->sampleRate, 48000);
        EXPECT_GT(meanVolumeDb(file), -40);
        // Main profile at main level, as DVD players expect.
        const testsupport::SequenceHeader header = testsupport::readSequenceHeader(file);
        ASSERT_TRUE(header.found);
        // 1835008 bits, which is 112 units of 16384, is the largest buffer main level allows.
        // 9800000 bit/s is the highest DVD video rate.
        EXPECT_LE(header.bufferBits, 1835008);
        EXPECT_GT(header.bufferBits, 0);
        EXPECT_LE(header.bitRate, 9800000);
        // Each case gets its own authoring folder named after its file, so the NTSC and PAL runs
        // do not write into the same folder.
        EXPECT_TRUE(dvdauthorAccepts(
            file, world.root() + QStringLiteral("/dvd-") + QLatin1String(c.name), c.standard));
        engine.reset();
    }
}
