// The recording control's plain rules: file names and the status text.

#include "recorder/control/recordingnames.h"
#include "recorder/control/statustext.h"
#include "recorder/region/watchedwindow.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace recorder;

// Each protocol from 0 to 8 indexes the expected table. Protocol 2 must give .dvd.mpg, 1 and 3
// share .wmv and 4 to 6 share .avi, so a shift of one entry in recordingExtension's table fails
// several cases at once.
TEST(RecordingNames, ExtensionsByFormat) {
    const char* expected[] = {".mpg", ".wmv", ".dvd.mpg", ".wmv", ".avi",
                              ".avi", ".avi", ".mp4",     ".mpg"};
    for (int protocol = 0; protocol <= 8; ++protocol)
        EXPECT_EQ(recordingExtension(protocol), QLatin1String(expected[protocol])) << protocol;
}

// The cases cover five rules. A free name is kept, and a clash gets [2]. A clash is found
// regardless of letter case (CLIP.WMV), and the next index follows the highest one taken, so
// clip[7] gives clip[8]. Characters such as : ? " * < | & = % are dropped. The index goes before
// the whole .dvd.mpg extension, not before .mpg alone.
TEST(RecordingNames, ANameNotYetUsed) {
    struct Case {
        const char* name;
        QStringList existing;
        const char* unique;
    } cases[] = {
        {"clip.wmv", {}, "clip.wmv"},
        {"clip.wmv", {"clip.wmv"}, "clip[2].wmv"},
        {"clip.wmv", {"CLIP.WMV", "clip[7].wmv", "other.wmv"}, "clip[8].wmv"},
        {"a:b?c.mpg", {}, "abc.mpg"},
        {"show.dvd.mpg", {"show.dvd.mpg"}, "show[2].dvd.mpg"},
        {"x\"y*z<|&=%.avi", {}, "xyz.avi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uniqueRecordingName(QLatin1String(c.name), c.existing), QLatin1String(c.unique))
            << c.name;
}

TEST(RecordingNames, PathsInTheRecordingFolder) {
    testsupport::TempWorld world;
    const QString folder = world.root() + QStringLiteral("/rec");
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/PLQap.mp4")).open(QIODevice::WriteOnly);
    // The folder already holds PLQap.mp4, so a call with no name and protocol 7, whose extension
    // is .mp4, gets index [2].
    EXPECT_EQ(recordingPathFor(QString(), folder, 7), folder + QStringLiteral("/PLQap[2].mp4"));
    // Leading spaces are trimmed from the given name, and protocol 1 supplies .wmv.
    EXPECT_EQ(recordingPathFor(QStringLiteral("  news"), folder, 1),
              folder + QStringLiteral("/news.wmv"));
    // Any file holding the base name clashes, whatever its extension.
    EXPECT_EQ(recordingPathFor(QStringLiteral("myPLQap"), folder, 0),
              folder + QStringLiteral("/PLQap[2].mpg"));
    // A folder that does not exist makes the call return an empty result and show exactly one
    // message.
    EXPECT_FALSE(recordingPathFor(QStringLiteral("x"), folder + QStringLiteral("/gone"), 0));
    ASSERT_EQ(world.shownMessages().size(), 1);
    EXPECT_TRUE(
        world.shownMessages().first().startsWith(QLatin1String("Cannot find recording folder")));
}

// All cases share these facts and change only protocol and basicSetUp, so each expected line shows
// how one format writes the same bitrates and the 25/24 frame rates.
TEST(StatusText, FourLinesPerFormat) {
    StatusFacts f;
    f.videoBitrate = 3000;
    f.audioBitrate = 128;
    f.frameRate = 25;
    f.measuredFps = 24;
    f.megabytes = 1.5;
    f.elapsedSeconds = 3725;
    // Only protocol 0 changes its spacing with basicSetUp: without it, no space follows the comma.
    // Protocol 5 repeats the frame rate, and protocol 8 has no comma after its name.
    struct Case {
        int protocol;
        bool basic;
        const char* line;
    } cases[] = {
        {0, false, "MPEG-2,3000,128,25/24"},        {0, true, "MPEG-2, 3000,128,25/24"},
        {1, false, "WMV, 3000,128,25/24"},          {2, false, "DVD, 3000,128,25/24"},
        {4, false, "MPEG-4 (AVI), 3000,128,25/24"}, {5, false, "Uncompressed, 3000,128,25,25/24"},
        {7, false, "MPEG-4 (MP4), 3000,128,25/24"}, {8, false, "MP4 3000,128,25/24"},
    };
    for (const Case& c : cases) {
        f.protocol = c.protocol;
        f.basicSetUp = c.basic;
        EXPECT_EQ(statusFormatLine(f), QLatin1String(c.line)) << c.protocol;
    }
    f.protocol = 6;
    f.videoCodec = QStringLiteral("H.264 Video Codec (x264)");
    // For protocol 6, the line uses videoCodec cut before its " (" part, followed by the rates.
    EXPECT_EQ(statusFormatLine(f), QStringLiteral("H.264 Video Codec, 25/24"));
    f.protocol = 0;
    f.maxFileSize = 5;
    f.maxFileTime = 7200;
    f.maxFileTimeText = QStringLiteral("02:00:00");
    // statusBlock joins four lines with \r\n, each led by a space. 1.5 MB prints as 1.50, and 3725
    // s prints as 01:02:05 (3600 + 2*60 + 5). Non-zero limits add "  /5" and "  /02:00:00".
    EXPECT_EQ(statusBlock(f), QStringLiteral(" MPEG-2,3000,128,25/24\r\n Media: video/audio\r\n "
                                             "Size: 1.50  /5 MB\r\n Time: 01:02:05  /02:00:00"));
    // With both limits zero, the limit parts are left out but their two leading spaces stay.
    // videoOnly turns the media line into just "video".
    f.maxFileSize = 0;
    f.maxFileTime = 0;
    f.videoOnly = true;
    EXPECT_EQ(statusBlock(f), QStringLiteral(" MPEG-2,3000,128,25/24\r\n Media: video\r\n Size: "
                                             "1.50  MB\r\n Time: 01:02:05  "));
}

// The cases follow the order of the checks. Window id 0 or a gone window gives None. A "New Tab"
// title warns once, and once warned it is restored like a plain page title. A window whose last
// field is false gives None.
TEST(WatchedWindow, WhatARecordingInBackgroundModeDoes) {
    using A = WatchedWindowAction;
    const QString tab = QStringLiteral("Clip - New Tab - Mozilla Firefox");
    const QString page = QStringLiteral("Clip - Mozilla Firefox");
    struct Case {
        WatchedWindow window;
        bool warned;
        A action;
    } cases[] = {
        {{0, tab, false, true}, false, A::None}, // no picked window
        {{7, tab, true, true}, false, A::None},  // gone: nothing to restore or warn of
        {{7, tab, false, true}, false, A::WarnNewTab},
        {{7, tab, false, true}, true, A::Restore}, // warned once; minimised still restored
        {{7, page, false, true}, false, A::Restore},
        {{7, page, false, false}, false, A::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(watchedWindowAction(c.window, c.warned), c.action)
            << c.window.title.toStdString() << c.warned;
}
