/*
 * Tests for WmProfileBuilder, which writes Windows Media profile templates filled with width,
 * height, bitrates and frame rate into a profile file in its data folder, and which can load such
 * a file back into CurrentProfile. Each test gets a fresh builder pointed at a TempWorld data
 * folder. The write methods return 1 on success and 0 on refusal, and loadProfileFile returns a
 * negative value on failure. Failures are collected in builder.Messages rather than shown, so the
 * world's message log stays empty.
 */
#include "recorder/engine/wmprofilebuilder.h"

#include "recorder/core/settingsstore.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace recorder;
using testsupport::TempWorld;

namespace {

class WmProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(world.dataFolder());
        builder = WmProfileBuilder{};
        builder.DataFolder = world.dataFolder();
    }
    QByteArray fileBytes() const { return TempWorld::readFile(builder.profilePath()); }
    QString fileText() const {
        const QByteArray b = fileBytes();
        // The file holds UTF-16 text padded to a fixed size, so the bytes are read as size/2 code
        // units and cut at the first NUL.
        QString t =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
        return t.left(t.indexOf(QChar(u'\0')));
    }

    TempWorld world;
    WmProfileBuilder builder;
};

TEST_F(WmProfileTest, AudioAndVideoTemplateCarriesTheTableValues) {
    ASSERT_EQ(builder.writeAudioVideoProfile(320, 240, 700, 128, 15), 1);
    // The file is padded to 20000 bytes here and in the audio-only case, whatever the length of
    // the text.
    EXPECT_EQ(fileBytes().size(), 20000);
    const QString text = fileText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("        <profile version=\"589824\"\r\n")));
    // Matches any line feed that follows a character other than a carriage return.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))))
        << "every line ends in CR LF";
    // Worked values: 700 kbit/s appears as 700000, and 15 fps as a frame time of 666666 (1e7 / 15,
    // truncated). The 128 kbit/s audio appears as bitrate 128016, with 16002 bytes per second, one
    // eighth of that.
    for (const char* expected :
         {"description=\"Streams: 1 audio 1 video\"", "bitrate=\"700000\"", "dwbitrate=\"700000\"",
          "subtype=\"{33564D57-0000-0010-8000-00AA00389B71}\"", "avgtimeperframe=\"666666\"",
          "biwidth=\"320\"", "biheight=\"240\"", "bicompression=\"WMV3\"", "bitrate=\"128016\"",
          "lsamplesize=\"5945\"", "nBlockAlign=\"5945\"", "nAvgBytesPerSec=\"16002\"",
          "codecdata=\"008800000F0000000000\"", "bufferwindow=\"5000\"", "quality=\"100\"",
          "maxkeyframespacing=\"100000000\""})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // The audio stream comes first.
    EXPECT_LT(text.indexOf(QStringLiteral("Audio Stream")),
              text.indexOf(QStringLiteral("Video Stream")));

    // The profile manager reads it back.
    ASSERT_EQ(builder.loadProfileFile(builder.profilePath()), 0);
    ASSERT_TRUE(builder.CurrentProfile);
    const WmProfile& p = *builder.CurrentProfile;
    ASSERT_TRUE(p.video && p.audio);
    EXPECT_EQ(p.video->bitrate, 700000);
    EXPECT_EQ(p.video->fourcc, QStringLiteral("WMV3"));
    EXPECT_EQ(p.video->width, 320);
    EXPECT_NEAR(p.video->framesPerSecond(), 15.0, 0.001);
    // The audio stream is written first, so the video stream reads back as stream 2.
    EXPECT_EQ(p.video->streamNumber, 2);
    EXPECT_EQ(p.audio->bitrate, 128016);
    EXPECT_EQ(p.audio->samplesPerSec, 44100);
    EXPECT_EQ(p.audio->formatTag, 353);
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(WmProfileTest, SingleStreamTemplates) {
    // Codec index 4 selects WMV1 and a template whose lines end in plain line feeds; 30 fps gives
    // a frame time of 333333.
    builder.WmvCodecIndex = 4;
    ASSERT_EQ(builder.writeVideoProfile(640, 480, 1500, 30), 1);
    QString text = fileText();
    EXPECT_FALSE(text.contains(u'\r')) << "line feeds only";
    EXPECT_TRUE(text.contains(QStringLiteral("bicompression=\"WMV1\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("description=\"Streams: 1 video\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("decodercomplexity=\"AU\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("avgtimeperframe=\"333333\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("Audio Stream")));

    ASSERT_EQ(builder.writeAudioProfile(32), 1);
    text = fileText();
    EXPECT_TRUE(text.contains(QStringLiteral("codecdata=\"008800001F0000000000\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("bitrate=\"31960\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("Video Stream")));
    EXPECT_EQ(fileBytes().size(), 20000);
    // 256 kbit/s gives the same block alignment of 5945 as 128 kbit/s.
    ASSERT_EQ(builder.writeAudioProfile(256), 1);
    EXPECT_TRUE(fileText().contains(QStringLiteral("nBlockAlign=\"5945\"")));
}

TEST_F(WmProfileTest, BadArgumentsWriteNothingAndSayNothing) {
    struct Case {
        // Each row breaks one limit: 31 fps, 31 kbit/s, 6001 kbit/s, zero width and 4 fps; 80
        // kbit/s audio is refused as well. The accepted edges, 32 to 6000 kbit/s and 5 to 30 fps,
        // are checked at the end.
        int width, height, kbps, fps;
    } cases[] = {{320, 240, 700, 31},
                 {320, 240, 31, 15},
                 {320, 240, 6001, 15},
                 {0, 240, 700, 15},
                 {320, 240, 700, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(builder.writeVideoProfile(c.width, c.height, c.kbps, c.fps), 0);
        EXPECT_EQ(builder.writeAudioVideoProfile(c.width, c.height, c.kbps, 128, c.fps), 0);
    }
    EXPECT_EQ(builder.writeAudioProfile(80), 0);
    EXPECT_EQ(builder.writeAudioVideoProfile(320, 240, 700, 80, 15), 0);
    // Refused arguments create no file at all.
    EXPECT_FALSE(QFileInfo::exists(builder.profilePath()));
    EXPECT_TRUE(world.shownMessages().isEmpty());
    // The limits themselves are fine.
    EXPECT_EQ(builder.writeVideoProfile(1, 1, 32, 5), 1);
    EXPECT_EQ(builder.writeVideoProfile(1, 1, 6000, 30), 1);
}

TEST_F(WmProfileTest, FileFailures) {
    // The data folder is gone: the file cannot be created.
    builder.DataFolder = world.root() + QStringLiteral("/missing");
    EXPECT_EQ(builder.writeAudioVideoProfile(320, 240, 700, 128, 15), 0);
    EXPECT_EQ(builder.writeVideoProfile(320, 240, 700, 15), 0);
    EXPECT_EQ(builder.Messages, (QStringList{QStringLiteral("Cannot create profile file"),
                                             QStringLiteral("Cannot create profile  file")}));
    EXPECT_TRUE(world.shownMessages().isEmpty()) << "the builder shows nothing itself";

    struct Case {
        QString path;
        QStringList messages;
    };
    const QString folder = world.root();
    const QString garbage = world.root() + QStringLiteral("/garbage.prx");
    // The file starts with a UTF-16 byte order mark but holds no profile.
    TempWorld::writeFile(garbage, QByteArray("\xff\xfe<not a profile", 17));
    // Each path fails in its own way (no path at all, a missing file, a folder, a file that does
    // not parse), and each leaves its own sequence of messages.
    const Case cases[] = {
        {QString(), {QStringLiteral("Profile File is NULL")}},
        {world.root() + QStringLiteral("/none.prx"),
         {QStringLiteral("Cannot create profile file"), QStringLiteral("FAILED 1")}},
        {folder, {QStringLiteral("FAILED 3"), QStringLiteral("FAILED 1")}},
        {garbage, {QStringLiteral("FAILED 1")}},
    };
    for (const Case& c : cases) {
        builder.Messages.clear();
        EXPECT_LT(builder.loadProfileFile(c.path), 0) << c.path.toStdString();
        EXPECT_EQ(builder.Messages, c.messages) << c.path.toStdString();
    }
}

} // namespace
