// What Cancel in the settings dialog takes back: the dialog's own changes,
// never what a dialog opened from it saved, even in the same field.

#include "recorder/core/settingsstore.h"
#include "recorder/panel/ownchanges.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

using namespace recorder;
using testsupport::TempWorld;

TEST(OwnChanges, CancelPutsBackOnlyTheDialogsOwnChanges) {
    TempWorld world;
    SettingsStore& store = settingsStore();
    store = SettingsStore{};
    store.SettingsPath = world.root() + QStringLiteral("/Settings.ini");
    Settings& s = store.record;
    s.Protocol = 1;
    s.AutoMark = 1;
    s.FrameRate = 25;

    OwnChanges changes;
    EXPECT_FALSE(changes.takeBack(store)) << "nothing changed yet";
    // A format change of the dialog's own, with a time limit a stopped Close took.
    changes.own(store, [&] {
        s.Protocol = 0;
        s.FrameRate = 20;
        s.MaxFileTime = 60;
    });
    // A codec chosen as format afterwards: its format is its own choice.
    changes.other(store, [&] {
        s.Protocol = 6;
        s.VideoCodec = QStringLiteral("Motion JPEG Video Codec");
    });
    // An own step that opens another dialog inside it, which a step of the
    // dialog's own inside that dialog does not make the dialog's.
    changes.own(store, [&] {
        s.FrameRate = 10;
        changes.other(store, [&] {
            s.AutoMark = 0;
            changes.own(store, [&] { s.Hide = 1; });
        });
    });

    ASSERT_TRUE(changes.takeBack(store));
    EXPECT_EQ(s.Protocol, 6);
    EXPECT_EQ(s.VideoCodec, QStringLiteral("Motion JPEG Video Codec"));
    EXPECT_EQ(s.AutoMark, 0);
    EXPECT_EQ(s.Hide, 1);
    EXPECT_EQ(s.FrameRate, 25.0f) << "the value before the dialog's first change";
    EXPECT_EQ(s.MaxFileTime, 0);
    EXPECT_TRUE(store.MaxFileTimeText.isEmpty());
    const QByteArray file = TempWorld::readFile(store.SettingsPath);
    EXPECT_TRUE(file.contains("Protocol: 6\r\n"));
    EXPECT_TRUE(file.contains("Frame Rate: 25.00\r\n"));
    EXPECT_FALSE(changes.takeBack(store)) << "taken back once";
    store = SettingsStore{};
}
