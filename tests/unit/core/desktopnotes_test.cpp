// The notes about what this desktop cannot do: each said once per run, as a
// trace line and to whoever shows notes (or, said before anyone does, to
// the first one that does), in words that name what still works.
#include "recorder/core/desktopnotes.h"

#include "recorder/core/trace.h"

#include <gtest/gtest.h>

using namespace recorder;

namespace {

struct Shown {
    QString latest;
    QStringList all;
    bool operator==(const Shown&) const = default;
};

class Notes : public ::testing::Test {
protected:
    void SetUp() override { notes.reset(); }
    void show() {
        notes.setShow([this](const QString& latest, const QStringList& all) {
            shown.append({latest, all});
        });
    }
    DesktopNotes notes;
    QList<Shown> shown;
};

TEST_F(Notes, EachLackIsSaidOnceAsATraceAndANote) {
    show();
    EXPECT_TRUE(notes.sayOnce(DesktopLack::HotKeys, hotKeysNote(false)));
    EXPECT_EQ(lastDebugTrace(), QStringLiteral("Hot keys: ") + hotKeysNote(false));
    // Later words on the same lack, even other ones, are not said again.
    EXPECT_FALSE(notes.sayOnce(DesktopLack::HotKeys, hotKeysNote(true)));
    EXPECT_FALSE(notes.sayOnce(DesktopLack::HotKeys, hotKeysNote(false)));
    EXPECT_TRUE(notes.sayOnce(DesktopLack::PickedWindow, pickedWindowNote()));
    EXPECT_EQ(lastDebugTrace(), QStringLiteral("GetVideo: ") + pickedWindowNote());
    EXPECT_TRUE(notes.sayOnce(DesktopLack::ThemeSwitch, themeSwitchNote()));
    EXPECT_EQ(lastDebugTrace(), QStringLiteral("Theme switcher: ") + themeSwitchNote());
    EXPECT_FALSE(notes.sayOnce(DesktopLack::PickedWindow, pickedWindowNote()));

    const QStringList all{hotKeysNote(false), pickedWindowNote(), themeSwitchNote()};
    EXPECT_EQ(notes.notes(), all);
    EXPECT_EQ(shown,
              (QList<Shown>{{all[0], all.mid(0, 1)}, {all[1], all.mid(0, 2)}, {all[2], all}}));
    for (DesktopLack lack :
         {DesktopLack::HotKeys, DesktopLack::PickedWindow, DesktopLack::ThemeSwitch})
        EXPECT_TRUE(notes.said(lack));
}

TEST_F(Notes, NotesSaidBeforeAnyoneShowsThemGoToTheFirstThatDoes) {
    EXPECT_TRUE(notes.sayOnce(DesktopLack::ThemeSwitch, themeSwitchNote()));
    EXPECT_TRUE(notes.sayOnce(DesktopLack::HotKeys, hotKeysNote(true)));
    show();
    const QStringList all{themeSwitchNote(), hotKeysNote(true)};
    EXPECT_EQ(shown, (QList<Shown>{{all[1], all}}));
    // Once shown, a new owner of the notes is not shown them again.
    shown.clear();
    show();
    EXPECT_TRUE(shown.isEmpty());
    notes.setShow(nullptr);
    EXPECT_TRUE(notes.sayOnce(DesktopLack::PickedWindow, pickedWindowNote()));
    show();
    EXPECT_EQ(shown, (QList<Shown>{{pickedWindowNote(), all + QStringList{pickedWindowNote()}}}));
}

TEST(DesktopNoteTexts, SayWhatIsMissingAndWhatWorksInstead) {
    for (bool refused : {false, true}) {
        const QString text = hotKeysNote(refused);
        EXPECT_TRUE(text.contains(QLatin1String("Ctrl+F12"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("panel's buttons"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("WM_RECORD_STOP_STR"))) << text.toStdString();
    }
    EXPECT_NE(hotKeysNote(true), hotKeysNote(false));
    EXPECT_TRUE(hotKeysNote(true).startsWith(QLatin1String("The desktop did not allow")));
    EXPECT_TRUE(pickedWindowNote().contains(QLatin1String("whole screen")));
    EXPECT_TRUE(themeSwitchNote().contains(QLatin1String("goes on")));
}

} // namespace
