// Windows Media recordings and the test recording.

#include "recordingworld.h"

#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/wmprofilebuilder.h"
#include "tests/support/mediaprobe.h"

#include <QFileInfo>

using recorder::settingsStore;
using testsupport::meanVolumeDb;
using testsupport::probeFile;

// Three cases cover video with audio, video only and audio only, each written to its own file.
TEST_F(RecordingWorld, WindowsMediaStreams) {
    struct Case {
        const char* name;
        int videoOnly, audioOnly;
    } cases[] = {{"both.wmv", 0, 0}, {"video.wmv", 1, 0}, {"audio.wmv", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().Protocol = 1;
        settings().VideoBitrate = 1500;
        settings().AudioBitrate = 128;
        settings().VideoOnly = c.videoOnly;
        settings().AudioOnly = c.audioOnly;
        const QString file = record(QLatin1String(c.name), 10);
        ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
        const auto p = probeFile(file);
        // videoOnly means no audio stream is expected and audioOnly means no video stream; both
        // cases start within 0.1 s.
        expectRecording(p, 10, 25, !c.audioOnly, c.videoOnly ? 0 : 1, 0.1);
        EXPECT_EQ(p.formatName, QStringLiteral("asf"));
        const auto decoded = testsupport::decodeFile(file);
        EXPECT_TRUE(decoded.ok);
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
        if (const auto* v = p.video()) {
            EXPECT_TRUE(v->codec.startsWith(QStringLiteral("wmv"))) << v->codec.toStdString();
            EXPECT_EQ(v->width, 640);
            EXPECT_EQ(v->height, 360);
        }
        if (const auto* a = p.audio()) {
            EXPECT_TRUE(a->codec.startsWith(QStringLiteral("wma"))) << a->codec.toStdString();
            // A mean volume above -40 dB shows that the tone was recorded and not silence.
            EXPECT_GT(meanVolumeDb(file), -40);
        }
        // The profile file in the data folder must be gone once the recording has ended.
        EXPECT_FALSE(QFileInfo::exists(recorder::settingsStore().DataFolder + u'/' +
                                       QLatin1String(recorder::WmProfileBuilder::kProfileFileName)))
            << "the profile file is gone";
        // The engine is reset between cases, so each recording starts from a fresh engine.
        engine.reset();
    }
}

TEST_F(RecordingWorld, TestRecordingTakesTheWholeScreen) {
    request.testRecording = true;
    const QString file = record(QStringLiteral("test.wmv"), 10);
    ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
    const auto p = probeFile(file);
    // The test recording is expected at 15 frames/s with one audio stream.
    expectRecording(p, 10, 15, true, 1, 0.1);
    ASSERT_TRUE(p.video());
    const QRect screen = request.screen.DesktopBounds;
    // Each side is rounded down to a multiple of 8: 1366 gives 1360, while 1920 stays 1920.
    EXPECT_EQ(p.video()->width, (screen.width() - 0) / 8 * 8);
    EXPECT_EQ(p.video()->height, (screen.height() - 0) / 8 * 8);
    EXPECT_GT(meanVolumeDb(file), -40);
}
