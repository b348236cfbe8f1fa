/*
 * Tests the recommended-settings presets. presetEntries lists the entries of each list, presetFor
 * maps an entry to a numbered Preset, and acceptRecommendedSettings applies the chosen entry to
 * the settings and saves them. The fixture's env hooks stand in for the DVD options question, the
 * monitor question and the status line, and count how often each was used. Tests can therefore
 * check both the saved file values and which questions were put. resetWorld runs before each case
 * to clear the store, delete the file and restore a known capture rectangle.
 */
#include "settingsworld.h"

#include "recorder/panel/presets.h"

using namespace recorder;
using namespace settingstest;

namespace {

class PresetsTest : public SettingsWorld {
protected:
    // askDvdOptions returns dvdAnswer as set by the test, where nullopt plays a cancelled dialog.
    // askMonitor writes monitorAnswer into s.Monitor, and the full-screen code then reads that
    // value.
    RecommendedSettingsEnv env(const ScreenSetup& screen) {
        RecommendedSettingsEnv e;
        e.screen = screen;
        e.askDvdOptions = [this]() -> std::optional<DvdFlags> {
            ++dvdAsked;
            return dvdAnswer;
        };
        e.askMonitor = [this] {
            ++monitorAsked;
            s.Monitor = monitorAnswer;
        };
        e.status = [this](const QString& line) { statusLines << line; };
        return e;
    }
    // The settings path survives the store reset so savedValue keeps reading the same file.
    // Removing the file lets a test tell whether an accept wrote it. The rectangle 300,300-800,600
    // is not full screen, so a full-screen preset visibly replaces it.
    void resetWorld() {
        const QString path = store.SettingsPath;
        settingsStore() = SettingsStore{};
        store.SettingsPath = path;
        QFile::remove(path);
        s.xTop = 300, s.yTop = 300, s.xBottom = 800, s.yBottom = 600;
        s.Monitor = 1;
        dvdAsked = monitorAsked = 0;
        statusLines.clear();
    }

    std::optional<DvdFlags> dvdAnswer;
    int monitorAnswer = 1;
    int dvdAsked = 0;
    int monitorAsked = 0;
    QStringList statusLines;
};

TEST_F(PresetsTest, ListsHoldTheirEntries) {
    // Eight dual-core entries plus four single-core ones give the twelve preset numbers checked
    // below, in list order.
    EXPECT_EQ(presetEntries(PresetList::DualCore).size(), 8);
    EXPECT_EQ(
        presetEntries(PresetList::SingleCore),
        (QStringList{QStringLiteral("Videos (MPEG-2)"),
                     QStringLiteral("iPod,iPhone,Android,Apple,YouTube (MP4)"),
                     QStringLiteral("Small File Size (WMV)"), QStringLiteral("AVI files (AVI)")}));
    // Every entry selects a preset, each a different one.
    QList<int> numbers;
    for (PresetList list : {PresetList::DualCore, PresetList::SingleCore})
        for (const QString& entry : presetEntries(list)) {
            const std::optional<Preset> p = presetFor(list, entry);
            ASSERT_TRUE(p) << entry.toStdString();
            numbers << p->number;
        }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Each case starts with Screen and Resize at 1 to show that every preset saves Defaults 1, Screen
// 0, Video Preview 1 and Resize 0. The frame rate is saved with two decimals, so 25 is compared as
// "25.00". None of these entries asks the DVD question.
TEST_F(PresetsTest, EachEntryAppliesItsPreset) {
    struct Case {
        PresetList list;
        const char* entry;
        int protocol, video, audio;
        float frameRate;
        int fullscreen;
    } cases[] = {
        {PresetList::DualCore, "Movies, HD videos, Power Point, web videos (MPEG-2)", 0, 8000, 192,
         25, 0},
        {PresetList::DualCore, "Full Screen webinars (MPEG-2)", 0, 12000, 192, 10, 1},
        {PresetList::DualCore, "Full Screen webinars (WMV)", 1, 3000, 128, 10, 1},
        {PresetList::DualCore, "Movies, webinars, web videos (WMV)", 1, 3000, 192, 25, 0},
        {PresetList::DualCore, "iPod,iPhone,Android,Apple,YouTube (MP4)", 8, 3000, 128, 25, 0},
        {PresetList::DualCore, "Small File Size (WMV)", 1, 700, 128, 20, 0},
        {PresetList::DualCore, "AVI files (AVI)", 4, 0, 0, 20, 0},
        {PresetList::SingleCore, "Videos (MPEG-2)", 0, 4000, 128, 15, 0},
        {PresetList::SingleCore, "iPod,iPhone,Android,Apple,YouTube (MP4)", 8, 3000, 128, 15, 0},
        {PresetList::SingleCore, "Small File Size (WMV)", 1, 700, 96, 15, 0},
        {PresetList::SingleCore, "AVI files (AVI)", 4, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        resetWorld();
        s.Screen = 1;
        s.Resize = 1;
        const QString entry = QString::fromLatin1(c.entry);
        const bool dual = c.list == PresetList::DualCore;
        // A dual-core entry goes in the first argument and a single-core one in the second, with
        // the other left empty.
        ASSERT_TRUE(acceptRecommendedSettings(store, dual ? entry : QString(),
                                              dual ? QString() : entry, env(oneMonitor())));
        EXPECT_EQ(savedValue("Protocol: "), QString::number(c.protocol));
        EXPECT_EQ(savedValue("Video Bitrate: "), QString::number(c.video));
        EXPECT_EQ(savedValue("Audio Bitrate: "), QString::number(c.audio));
        EXPECT_EQ(savedValue("Frame Rate: "), QString::asprintf("%.2f", c.frameRate));
        EXPECT_EQ(savedValue("Fullscreen: "), QString::number(c.fullscreen));
        EXPECT_EQ(savedValue("Defaults: "), QStringLiteral("1"));
        EXPECT_EQ(savedValue("Screen: "), QStringLiteral("0"));
        EXPECT_EQ(savedValue("Video Preview: "), QStringLiteral("1"));
        EXPECT_EQ(savedValue("Resize: "), QStringLiteral("0"));
        EXPECT_EQ(dvdAsked, 0);
    }
}

// On one monitor nothing is asked. The file gets the desktop 0,0-1920,1080, while memory holds the
// same area shifted by one pixel to 1,1-1921,1081, and one status line announces the region.
TEST_F(PresetsTest, FullScreenWebinarsOnOneMonitor) {
    resetWorld();
    ASSERT_TRUE(acceptRecommendedSettings(store, QStringLiteral("Full Screen webinars (WMV)"), {},
                                          env(oneMonitor())));
    EXPECT_EQ(monitorAsked, 0);
    EXPECT_EQ(s.Protocol, 1);
    EXPECT_EQ(s.VideoBitrate, 3000);
    EXPECT_EQ(s.AudioBitrate, 128);
    EXPECT_FLOAT_EQ(s.FrameRate, 10);
    EXPECT_EQ(s.Fullscreen, 1);
    // Saved as the desktop; in memory moved off the screen's edge.
    EXPECT_EQ(savedValue("xTop: "), QStringLiteral("0"));
    EXPECT_EQ(savedValue("yTop: "), QStringLiteral("0"));
    EXPECT_EQ(savedValue("xBottom: "), QStringLiteral("1920"));
    EXPECT_EQ(savedValue("yBottom: "), QStringLiteral("1080"));
    EXPECT_EQ(savedValue("Frame Rate: "), QStringLiteral("10.00"));
    EXPECT_EQ((QList<int>{s.xTop, s.yTop, s.xBottom, s.yBottom}), (QList<int>{1, 1, 1921, 1081}));
    EXPECT_EQ(statusLines, QStringList{QStringLiteral("SetRegion: Full Screen")});
}

// With two monitors the question is asked once, and the answer 2 becomes Fullscreen 2 with the
// region 1920,1 to 3200,1025.
TEST_F(PresetsTest, FullScreenOnTwoMonitorsAsksForOne) {
    resetWorld();
    monitorAnswer = 2;
    ASSERT_TRUE(acceptRecommendedSettings(store, QStringLiteral("Full Screen webinars (MPEG-2)"),
                                          {}, env(twoMonitors())));
    EXPECT_EQ(monitorAsked, 1);
    EXPECT_EQ(s.Fullscreen, 2);
    EXPECT_EQ((QList<int>{s.xTop, s.yTop, s.xBottom, s.yBottom}),
              (QList<int>{1920, 1, 3200, 1025}));

    // The basic set-up records the desktop without asking.
    resetWorld();
    s.Screen = 1;
    store.saveSettings();
    // Called with an empty env, setFullScreenRegion records Fullscreen 1 and the shifted desktop,
    // 1921 wide, without asking.
    setFullScreenRegion(store, twoMonitors(), {});
    EXPECT_EQ(s.Fullscreen, 1);
    EXPECT_EQ(s.xBottom, 1921);
}

// The DVD preset always asks for the options. A chosen standard saves protocol 2, that standard's
// frame rate and Resize 1. An answer with no standard, or a cancel, saves nothing, so savedValue
// returns empty. acceptRecommendedSettings still returns true in every case.
TEST_F(PresetsTest, DvdPresetFollowsTheChosenStandard) {
    struct Case {
        const char* name;
        std::optional<DvdFlags> answer;
        const char* protocol;
        const char* frameRate;
    } cases[] = {
        {"NTSC", DvdFlags{true, true, false, false, false, true}, "2", "29.97"},
        {"PAL", DvdFlags{true, false, true, false, true, false}, "2", "25.00"},
        {"neither", DvdFlags{}, "", ""},
        {"cancelled", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        dvdAnswer = c.answer;
        EXPECT_TRUE(acceptRecommendedSettings(store, QStringLiteral("DVD videos (VOB)"), {},
                                              env(oneMonitor())));
        EXPECT_EQ(dvdAsked, 1);
        EXPECT_EQ(savedValue("Protocol: "), QLatin1String(c.protocol));
        EXPECT_EQ(savedValue("Frame Rate: "), QLatin1String(c.frameRate));
        // Resize is checked only for the cases that saved something; an empty protocol string
        // marks the others.
        if (*c.protocol) {
            EXPECT_EQ(savedValue("Resize: "), QStringLiteral("1"));
            EXPECT_TRUE(store.ResizeActive);
        }
    }
}

TEST_F(PresetsTest, SelectionRules) {
    // The first list wins over the second.
    resetWorld();
    ASSERT_TRUE(acceptRecommendedSettings(store, QStringLiteral("Small File Size (WMV)"),
                                          QStringLiteral("AVI files (AVI)"), env(oneMonitor())));
    EXPECT_EQ(s.Protocol, 1);
    EXPECT_EQ(s.AudioBitrate, 128);

    // Nothing selected: nothing happens, the dialog stays.
    resetWorld();
    s.Fullscreen = 1;
    s.Protocol = 5;
    // With neither list selected it returns false, leaves Protocol at 5 and writes no file.
    EXPECT_FALSE(acceptRecommendedSettings(store, {}, {}, env(oneMonitor())));
    EXPECT_EQ(s.Protocol, 5);
    EXPECT_FALSE(QFile::exists(store.SettingsPath));

    // A full-screen setting from before is dropped by any other preset.
    resetWorld();
    // Fullscreen 2 left over from before is saved as 0 by a preset that is not full screen.
    s.Fullscreen = 2;
    ASSERT_TRUE(
        acceptRecommendedSettings(store, {}, QStringLiteral("Videos (MPEG-2)"), env(oneMonitor())));
    EXPECT_EQ(savedValue("Fullscreen: "), QStringLiteral("0"));
}

} // namespace
