// MPEG-2 and DVD recordings made through the build dispatcher.

#include "recordingworld.h"

#include "tests/support/mediaprobe.h"

using testsupport::meanVolumeDb;
using testsupport::probeFile;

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
    EXPECT_GT(meanVolumeDb(file), -40) << "the tone is in the recording";
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
}
