/*
 * Tests changeFormat, which takes a format name picked in the settings dialog and returns a
 * FormatChange holding the protocol code, the offered bitrate lists and the frame rate, while also
 * updating the shared settings. Each test sets fields on s, calls choose, and then checks two
 * things. One is the returned value. The other is the side effects: which option dialog the env
 * callbacks opened, the DvdActive flag, the defaults written into s, and messages shown or values
 * saved to the settings file.
 */
#include "settingsworld.h"

#include "recorder/panel/formatchange.h"

using namespace recorder;
using namespace settingstest;

namespace {

class FormatChangeTest : public SettingsWorld {
protected:
    // The env callbacks only bump counters, so a test can tell which dialog changeFormat opened.
    // The DVD callback also plays the user's answer by writing DvdMode and FrameRate into s, and
    // the DVD test then sees that 25 come back as the result's frameRate.
    FormatChange choose(const char* format) {
        FormatChangeEnv env;
        env.dvdOptions = [this] {
            ++dvdOpened;
            s.DvdMode = 1 | 4 | 16; // PAL, 4:3
            s.FrameRate = 25;
        };
        env.videoOptions = [this] { ++optionsOpened; };
        return changeFormat(store, QString::fromLatin1(format), env);
    }
    // Per-test counters; gtest builds a fresh fixture for every TEST_F, so each test starts them
    // at 0.
    int dvdOpened = 0;
    int optionsOpened = 0;
};

TEST_F(FormatChangeTest, NewFormatGetsItsListsAndDefaults) {
    s.Protocol = 1;
    s.Defaults = 0;
    s.Screen = 1;
    s.VideoPreview = 1;
    // Protocol starts at 1 and MP4 maps to 8, so this is a real change of format, which is what
    // turns the defaults on.
    const FormatChange mp4 = choose("MPEG-4 (MP4)");
    EXPECT_EQ(mp4.protocol, 8);
    EXPECT_EQ(mp4.lists.videoSelection, 3000);
    EXPECT_EQ(mp4.lists.audioSelection, 128);
    EXPECT_EQ(mp4.frameRate, 25.0f);
    EXPECT_EQ(optionsOpened, 1);
    EXPECT_EQ(s.Defaults, 1) << "a different format turns the defaults on";
    EXPECT_EQ(s.Screen, 0);
    EXPECT_EQ(s.VideoPreview, 0);
    EXPECT_EQ(dvdOpened, 0);
    EXPECT_FALSE(store.DvdActive);

    // The same format again with the defaults switched off leaves the set-up.
    s.Defaults = 0;
    s.Screen = 1;
    // Choosing the same format again still opens the video options, so the counter reaches 2 even
    // though nothing else changes.
    choose("MPEG-4 (MP4)");
    EXPECT_EQ(s.Defaults, 0);
    EXPECT_EQ(s.Screen, 1);
    EXPECT_EQ(optionsOpened, 2);
}

TEST_F(FormatChangeTest, DvdAsksForItsOptionsFirst) {
    s.Protocol = 0;
    const FormatChange dvd = choose("DVD");
    EXPECT_EQ(dvdOpened, 1);
    EXPECT_TRUE(store.DvdActive);
    EXPECT_EQ(dvd.frameRate, 25.0f) << "the frame rate of the chosen standard";
    EXPECT_EQ(dvd.lists.videoSelection, 4000);
    EXPECT_EQ(dvd.lists.audioSelection, 256);
    EXPECT_EQ(s.DvdMode, 1 | 4 | 32) << "PAL kept, the DVD default aspect";
    EXPECT_EQ(s.Resize, 1);
}

TEST_F(FormatChangeTest, UniversalAudioDriverKeepsMpeg2) {
    s.Protocol = 0;
    s.AudioGopher = 1;
    s.Defaults = 1;
    s.VideoPreview = 1;
    // With the universal audio driver set, asking for Windows Media still yields MPEG-2 and
    // protocol 0, opens no options dialog and applies the driver's defaults.
    const FormatChange change = choose("Windows Media");
    EXPECT_EQ(change.format, QStringLiteral("MPEG-2"));
    EXPECT_EQ(change.protocol, 0);
    EXPECT_EQ(s.Protocol, 0);
    EXPECT_EQ(optionsOpened, 0) << "no video options with the driver";
    EXPECT_EQ(s.VideoPreview, 0) << "the driver's defaults";
}

TEST_F(FormatChangeTest, Mpeg4InAviIsSetUpOnce) {
    s.Protocol = 1;
    // MPEG-4 in AVI offers no video list and uses 15 frames. The first choice shows the install
    // message and saves "1" under "MPEG-4: ", so choosing it again at the next call shows nothing
    // new.
    const FormatChange avi = choose("MPEG-4 (AVI)");
    EXPECT_EQ(avi.protocol, 4);
    EXPECT_TRUE(avi.lists.video.empty());
    EXPECT_EQ(avi.frameRate, 15.0f);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Click OK to install the MPEG-4 codec")});
    EXPECT_EQ(savedValue("MPEG-4: "), QStringLiteral("1"));
    choose("MPEG-4 (AVI)");
    EXPECT_EQ(world.shownMessages().size(), 1);

    // A codec name that is not one of the fixed formats maps to protocol 6 and is kept in
    // s.VideoCodec.
    const FormatChange codec = choose("Motion JPEG Video Codec");
    EXPECT_EQ(codec.protocol, 6);
    EXPECT_EQ(s.VideoCodec, QStringLiteral("Motion JPEG Video Codec"));
    EXPECT_EQ(codec.frameRate, 15.0f);
}

} // namespace
