// Where presses and releases land on the panel, and what the volume knob
// makes of a pointer position.

#include "recorder/panel/panelhittest.h"
#include "recorder/panel/panelvolume.h"

#include <gtest/gtest.h>

#include <vector>

using namespace recorder;

namespace {

struct ReleaseCase {
    int x, y;
    bool browserShown;
    PanelTarget expected;
};

std::string describe(const ReleaseCase& c) {
    return std::to_string(c.x) + "," + std::to_string(c.y) + (c.browserShown ? " browser" : "");
}

} // namespace

// The release tests run in a fixed order; the two small window buttons use
// open bounds, every other button includes its edges.
TEST(PanelHitTest, ReleaseSelectsTheButtonByOrderAndBounds) {
    const ReleaseCase cases[] = {
        // Minimise: open bounds 298..310 x 6..18.
        {298, 10, false, PanelTarget::None},
        {299, 10, false, PanelTarget::Minimize},
        {309, 17, false, PanelTarget::Minimize},
        {310, 10, false, PanelTarget::None},
        {299, 6, false, PanelTarget::None},
        // x 311 lies between minimise and exit on the top row, on help below.
        {311, 10, false, PanelTarget::None},
        {311, 176, false, PanelTarget::Help},
        {328, 193, false, PanelTarget::Help},
        {329, 193, false, PanelTarget::None},
        {311, 175, false, PanelTarget::None},
        // Exit: open bounds 314..326.
        {314, 10, false, PanelTarget::None},
        {315, 10, false, PanelTarget::Exit},
        {325, 17, false, PanelTarget::Exit},
        {326, 10, false, PanelTarget::None},
        // The volume track comes first and includes its edges.
        {231, 158, false, PanelTarget::VolumeTrack},
        {315, 166, false, PanelTarget::VolumeTrack},
        {230, 160, false, PanelTarget::None},
        {316, 160, false, PanelTarget::None},
        {300, 167, false, PanelTarget::None},
        // The browser picture only while it is up; otherwise settings lies under it.
        {265, 112, true, PanelTarget::Browser},
        {315, 132, true, PanelTarget::Browser},
        {265, 133, true, PanelTarget::None},
        {265, 112, false, PanelTarget::None},
        {250, 120, true, PanelTarget::Settings},
        {250, 120, false, PanelTarget::Settings},
        // The transport row and the rest.
        {233, 67, false, PanelTarget::GetWindow},
        {263, 97, false, PanelTarget::GetWindow},
        {151, 142, false, PanelTarget::Still},
        {183, 187, false, PanelTarget::Still},
        {184, 150, false, PanelTarget::None},
        {4, 141, false, PanelTarget::Record},
        {49, 188, false, PanelTarget::Record},
        {50, 160, false, PanelTarget::None},
        {54, 142, false, PanelTarget::Play},
        {91, 189, false, PanelTarget::Play},
        {105, 142, false, PanelTarget::View},
        {135, 172, false, PanelTarget::View},
        {120, 173, false, PanelTarget::None},
        {15, 106, false, PanelTarget::ShowMarkers},
        {114, 128, false, PanelTarget::ShowMarkers},
        {233, 107, false, PanelTarget::Settings},
        {263, 137, false, PanelTarget::Settings},
        {100, 45, false, PanelTarget::None},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(describe(c));
        EXPECT_STREQ(panelTargetName(hitTestRelease(QPoint(c.x, c.y), c.browserShown)),
                     panelTargetName(c.expected));
    }
}

// A press drags the knob only near it, drags the panel only outside the
// button row, and shows a button's pressed picture on a button.
TEST(PanelHitTest, PressStartsKnobDragPanelDragOrButton) {
    struct Case {
        int x, y, knob;
        bool background;
        PressKind kind;
        PanelTarget button;
    } cases[] = {
        {289, 160, 289, false, PressKind::VolumeDrag, PanelTarget::None},
        {293, 166, 289, false, PressKind::VolumeDrag, PanelTarget::None},
        {294, 160, 289, false, PressKind::Nothing, PanelTarget::None}, // on the track, off the knob
        {231, 160, 230, false, PressKind::VolumeDrag, PanelTarget::None},
        {230, 160, 230, false, PressKind::Nothing,
         PanelTarget::None}, // left of the track's press area
        {20, 20, 289, false, PressKind::PanelDrag, PanelTarget::None},
        {200, 185, 289, false, PressKind::PanelDrag, PanelTarget::None}, // below the row
        {200, 160, 289, false, PressKind::Nothing, PanelTarget::None},   // in the row
        {20, 160, 289, false, PressKind::Button, PanelTarget::Record},
        {160, 180, 289, false, PressKind::Nothing, PanelTarget::None}, // below the short still
        {160, 185, 289, true, PressKind::Button, PanelTarget::Still},  // the tall "SHOW" form
        {320, 185, 289, false, PressKind::Button, PanelTarget::Help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const PressHit hit = hitTestPress(QPoint(c.x, c.y), c.knob, c.background, false);
        EXPECT_EQ(int(hit.kind), int(c.kind));
        EXPECT_STREQ(panelTargetName(hit.button), panelTargetName(c.button));
    }
}

TEST(PanelHitTest, ControlsSitAtTheirPlaces) {
    const auto normal = panelControls(false, kVolumeStart);
    const auto background = panelControls(true, kVolumeStart);
    EXPECT_EQ(normal[0].rect, QRect(0, 0, kPanelWidth, kPanelHeight));
    EXPECT_STREQ(normal[10].picture, "STILL");
    EXPECT_EQ(normal[10].rect, QRect(151, 142, 30, 30));
    // In background mode the still button is "SHOW" and 15 pixels taller.
    EXPECT_STREQ(background[10].picture, "SHOW");
    EXPECT_EQ(background[10].rect, QRect(151, 142, 30, 45));
    EXPECT_EQ(normal[12].rect, QRect(285, 154, 9, 15));
    EXPECT_EQ(browserControl().rect, QRect(265, 112, 50, 30));
    EXPECT_EQ(statusLineRect(), QRect(12, 38, 307, 18));
}

// Pointer x -> knob position -> level -> output volume word.
TEST(PanelVolume, KnobPositionLevelAndOutputWord) {
    struct Case {
        int pointerX;
        int position;
        int level;
        quint32 word;
    } cases[] = {
        {200, 230, 0, 0}, // dragged past the left end
        {230, 230, 0, 0},
        {233, 230, 0, 0}, // below 234 the knob is pinned at silence
        {234, 234, 4, 2621u * 65537u},
        {280, 280, 50, 32767u * 65537u},
        {309, 309, 79, 51772u * 65537u},
        {310, 310, 100, 0xFFFFFFFFu},
        {315, 315, 100, 0xFFFFFFFFu},
        {400, 315, 100, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointerX);
        const int position = volumePositionFor(c.pointerX);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(volumeLevel(position), c.level);
        EXPECT_EQ(outputVolumeWord(volumeLevel(position)), c.word);
    }
    // Both channels always carry the same value.
    for (int level = 0; level <= 100; ++level) {
        const quint32 word = outputVolumeWord(level);
        EXPECT_EQ(word & 0xFFFFu, word >> 16) << level;
    }
}

TEST(PanelVolume, ApplyTellsTheOutputAndTheLevelMeter) {
    std::vector<quint32> words;
    std::vector<int> levels;
    VolumeSinks sinks;
    sinks.setOutputVolume = [&](quint32 w) {
        words.push_back(w);
        return true;
    };
    sinks.tellLevelMeter = [&](int l) {
        levels.push_back(l);
        return false; // no meter running: nothing else changes
    };
    EXPECT_EQ(applyVolume(255, sinks), 25);
    EXPECT_EQ(applyVolume(230, sinks), 0);
    EXPECT_EQ(words, (std::vector<quint32>{16383u * 65537u, 0u}));
    EXPECT_EQ(levels, (std::vector<int>{25, 0}));
}
