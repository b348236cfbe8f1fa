/*
 * Tests the format tables and the per-format defaults. suggestMp4Size turns a capture area into a
 * suggested MP4 size. The formatchoice functions map format names to protocol codes and to the
 * bitrate lists each format offers. applyFormatDefaults rewrites the video settings in the store
 * according to s.Protocol. The fixture tests reset the store for each case and reach it through s
 * and store from SettingsWorld.
 */
#include "settingsworld.h"

#include "recorder/panel/formatchoice.h"
#include "recorder/panel/formatdefaults.h"

#include <algorithm>

using namespace recorder;
using namespace settingstest;

namespace {

// Each case pins one step of the suggestion. The width becomes 480 and the height is scaled to
// match: 640x360 gives 480*360/640 = 270. The height is capped at 320: 400x500 would give 600. A
// height not ending in zero loses its last digit: 1000x569 gives 273, so 270. A negative width is
// taken by its size. A zero side yields no suggestion.
TEST(Mp4SizeSuggestion, FitsTheAreaAndEndsInZero) {
    struct Case {
        int width, height;
        const char* text; // nullptr: nothing suggested
    } cases[] = {
        {640, 360, "480x270"},  {400, 500, "480x320"},  // taller than wide: the cap
        {640, 480, "480x320"},                          // 360 is above the cap
        {1000, 569, "480x270"},                         // 273 made 270
        {1280, 720, "480x270"}, {1920, 540, "480x130"}, // 135 rounds, then its last digit goes
        {-640, 360, "480x270"},                         // a rectangle given right to left
        {640, 0, nullptr},      {0, 360, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::optional<QString> text = suggestMp4Size(c.width, c.height);
        if (!c.text) {
            EXPECT_FALSE(text);
            continue;
        }
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, QLatin1String(c.text));
    }
    // mp4SizeHint only wraps a suggestion in the hint sentence shown to the user.
    EXPECT_EQ(mp4SizeHint(QStringLiteral("480x270")),
              QStringLiteral("iPhone/iPod, check the Resize box (suggested video size 480x270)"));
}

class FormatDefaultsTest : public SettingsWorld {};

TEST_F(FormatDefaultsTest, EachFormatGetsItsVideoSetUp) {
    // 63 sets the six bits 1 through 32, so the cases show which protocols clear DvdMode entirely
    // and which rebuild it.
    constexpr int kAll = 63;
    constexpr int kPalAnd43 = 1 | 4 | 16;
    struct Case {
        int protocol;
        int dvdModeBefore;
        int preview; // VideoPreview after; -1 unchanged (starts 7)
        int dvdMode; // after
        int resize;  // Resize after
        int resizeActive;
    } cases[] = {
        {0, kAll, 1, 0, 1, 1},
        {1, kAll, 1, 0, 0, 0},
        {3, kAll, 1, 0, 0, 0},
        {4, kAll, 1, 0, 0, 0},
        {6, kAll, 1, 0, 0, 0},
        {2, 0, 1, 1 | 2 | 32, 1, 1},         // neither standard set: NTSC and 16:9
        {2, kPalAnd43, 1, 1 | 4 | 32, 1, 1}, // PAL kept, aspect made 16:9
        {2, 2 | 4, 1, 1 | 2 | 32, 1, 1},     // both: NTSC
        {5, kAll, -1, 0, 0, 0},
        {8, kAll, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "protocol " << c.protocol << " mode " << c.dvdModeBefore);
        // The store is reset for every case, so no earlier case's DvdMode or Resize leaks into the
        // next one.
        settingsStore() = SettingsStore{};
        s.Protocol = c.protocol;
        s.Defaults = 1;
        s.Screen = 1;
        s.VideoPreview = 7;
        s.DvdMode = c.dvdModeBefore;
        s.Resize = 1;
        store.ResizeActive = true;
        // Read across the table, Screen always drops to 0 when Defaults is 1. Only protocols 0 and
        // 2 keep Resize and ResizeActive. Protocol 5 leaves VideoPreview at 7, protocol 8 sets it
        // to 0, and the rest set it to 1.
        applyFormatDefaults(store);
        EXPECT_EQ(s.Screen, 0);
        EXPECT_EQ(s.VideoPreview, c.preview < 0 ? 7 : c.preview);
        EXPECT_EQ(s.DvdMode, c.dvdMode);
        EXPECT_EQ(s.Resize, c.resize);
        EXPECT_EQ(store.ResizeActive, c.resizeActive != 0);
    }
}

// With Defaults 0 and no driver, nothing is touched. Once AudioGopher is set, VideoPreview,
// DvdMode, Resize and ResizeActive are cleared whatever Defaults says. Screen is left alone in
// that case, and the function writes no file either way.
TEST_F(FormatDefaultsTest, DriverClearsAndDefaultsOffKeeps) {
    settingsStore() = SettingsStore{};
    s.Protocol = 2;
    s.Defaults = 0;
    s.Screen = 1;
    s.DvdMode = 35;
    s.Resize = 1;
    applyFormatDefaults(store);
    EXPECT_EQ(s.Screen, 1);
    EXPECT_EQ(s.DvdMode, 35);

    s.AudioGopher = 1;
    s.VideoPreview = 1;
    store.ResizeActive = true;
    applyFormatDefaults(store);
    EXPECT_EQ(s.VideoPreview, 0);
    EXPECT_EQ(s.DvdMode, 0);
    EXPECT_EQ(s.Resize, 0);
    EXPECT_FALSE(store.ResizeActive);
    EXPECT_EQ(s.Screen, 1) << "the driver leaves the set-up alone";
    EXPECT_FALSE(QFile::exists(store.SettingsPath)) << "nothing is saved";
}

TEST(FormatChoice, NamesCodesAndLists) {
    // An empty argument gives the five fixed names in this order; a codec name given as the
    // argument is appended last.
    EXPECT_EQ(formatNames(QString()),
              (QStringList{QStringLiteral("MPEG-2"), QStringLiteral("DVD"),
                           QStringLiteral("MPEG-4 (AVI)"), QStringLiteral("MPEG-4 (MP4)"),
                           QStringLiteral("Windows Media")}));
    EXPECT_EQ(formatNames(QStringLiteral("Motion JPEG Video Codec")).last(),
              QStringLiteral("Motion JPEG Video Codec"));
    struct Case {
        const char* name;
        int protocol;
        std::optional<int> video, audio;
        std::optional<float> frameRate;
        // AVI and the codec protocol offer no video list, which is why they also have no
        // selections.
        size_t videoCount;
    } cases[] = {
        {"Windows Media", 1, 3000, 64, 25.0f, 6},
        {"MPEG-2", 0, 6000, 192, 25.0f, 8},
        {"DVD", 2, 4000, 256, std::nullopt, 8},
        {"Uncompressed", 5, std::nullopt, 128, std::nullopt, 8},
        {"MPEG-4 (MP4)", 8, 3000, 128, 25.0f, 6},
        {"MPEG-4 (AVI)", 4, std::nullopt, std::nullopt, 15.0f, 0},
        {"Motion JPEG Video Codec", 6, std::nullopt, std::nullopt, 15.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // ASSERT stops the case on a wrong code, since the list checks below depend on it.
        // formatForProtocol is then given the name back to show that the mapping round-trips.
        ASSERT_EQ(protocolForFormat(name), c.protocol);
        EXPECT_EQ(formatForProtocol(c.protocol, name), name);
        const FormatLists lists = formatLists(c.protocol);
        EXPECT_EQ(lists.videoSelection, c.video);
        EXPECT_EQ(lists.audioSelection, c.audio);
        EXPECT_EQ(lists.frameRate, c.frameRate);
        EXPECT_EQ(lists.video.size(), c.videoCount);
        // A selected value is one the list offers.
        if (lists.videoSelection) {
            EXPECT_NE(std::find(lists.video.begin(), lists.video.end(), *lists.videoSelection),
                      lists.video.end());
        }
        if (lists.audioSelection) {
            EXPECT_NE(std::find(lists.audio.begin(), lists.audio.end(), *lists.audioSelection),
                      lists.audio.end());
        }
    }
}

} // namespace
