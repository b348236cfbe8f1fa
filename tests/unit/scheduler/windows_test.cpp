// The editor and the list window, driven as a user would, offscreen.

#include "scheduler/listdlg.h"
#include "scheduler/parameters.h"
#include "scheduler/schedulerframe.h"
#include "scheduler/timerdlg.h"

#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace scheduler;
using testsupport::TempWorld;

namespace {

// Controls are found by an object name equal to the decimal id.
template <typename W> W* control(QWidget* window, int id) {
    return window->findChild<W*>(QString::number(id));
}

// Flags take the value that follows them. A 40-character duration is cut to 19. Only the first
// twenty arguments are read, so the twenty-first, "-min", is ignored.
TEST(SchedulerParameters, FlagsValuesAndTheParameterlessStart) {
    Parameters p = parseParameters({"-w", "Pellora Video", "-file", "News", "-pos", "1,2,3,4",
                                    "-fmt", "2", "-dur", "01:00:00", "-dir", "/data", "/min"});
    EXPECT_EQ(p.recorderTitle, QStringLiteral("Pellora Video"));
    EXPECT_EQ(p.file, QByteArray("News"));
    EXPECT_EQ(p.pos, QByteArray("1,2,3,4"));
    EXPECT_EQ(p.format, 2);
    EXPECT_EQ(p.duration, QByteArray("01:00:00"));
    EXPECT_EQ(p.scheduleFolder, QStringLiteral("/data"));
    EXPECT_TRUE(p.minimise);
    EXPECT_EQ(parseParameters({"-W", "x", "-dur", QString(40, u'1')}).duration.size(), 19);
    // Only the first twenty are looked at.
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << "-x"
             << "y";
    EXPECT_TRUE(parseParameters(many + QStringList{"-min"}).minimise == false);

    TempWorld world;
    Parameters none = parseParameters({});
    // With no recorder title, a default is filled in. A schedule folder that does not exist falls
    // back to the program folder, while one that exists is kept.
    completeParameters(none, world.root() + QStringLiteral("/absent"), world.programFolder());
    EXPECT_EQ(none.recorderTitle, QStringLiteral("Pellora Video"));
    EXPECT_EQ(none.scheduleFolder, world.programFolder());
    none = parseParameters({});
    completeParameters(none, world.root(), world.programFolder());
    EXPECT_EQ(none.scheduleFolder, world.root());
}

class Windows : public ::testing::Test {
protected:
    // Protocol 0 with no file-time limit keeps the DVD duration rule from applying to saves.
    void SetUp() override {
        ASSERT_TRUE(TempWorld::writeFile(world.root() + QStringLiteral("/Settings.ini"),
                                         "Protocol: 0\r\nMax File Time: 0\r\n"));
    }
    // The frame uses the temporary folder and the fixed recorder title. endProgram only records
    // the exit code, which stays -1 until it is called.
    std::unique_ptr<SchedulerFrame> frame(QStringList arguments = {}) {
        Parameters p = parseParameters(arguments);
        p.scheduleFolder = world.root();
        p.recorderTitle = QStringLiteral("Pellora Video");
        auto f = std::make_unique<SchedulerFrame>(p);
        f->endProgram = [this](int code) { endedWith = code; };
        return f;
    }
    QString scheduleFile() const { return world.root() + QStringLiteral("/schedule.log"); }
    TempWorld world;
    int endedWith = -1;
};

TEST_F(Windows, EditorStartsFromTheRecordersValues) {
    struct Case {
        const char* fmt;
        const char* duration;
    } cases[] = {{"2", "01:00:00"}, {"1", "00:00:00"}};
    for (const Case& c : cases) {
        auto f = frame({"-file", "News", "-pos", "1,2,300,400", "-fmt", c.fmt, "-dur", "01:00:00"});
        TimerDlg dlg(f.get());
        EXPECT_EQ(control<QLineEdit>(&dlg, TimerDlg::kDuration)->text(), QLatin1String(c.duration));
        EXPECT_EQ(control<QLineEdit>(&dlg, TimerDlg::kName)->text(), QStringLiteral("News"));
        EXPECT_EQ(control<QLineEdit>(&dlg, TimerDlg::kWindow)->text(),
                  QStringLiteral("1,2,300,400"));
        EXPECT_TRUE(control<QCheckBox>(&dlg, TimerDlg::kOnce)->isChecked());
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

// Daily clears Once. Choosing a day clears Daily. Once clears Daily and every day.
TEST_F(Windows, RepeatBoxesExcludeEachOther) {
    auto f = frame();
    TimerDlg dlg(f.get());
    auto* once = control<QCheckBox>(&dlg, TimerDlg::kOnce);
    auto* daily = control<QCheckBox>(&dlg, TimerDlg::kDaily);
    auto* mon = control<QCheckBox>(&dlg, 144);
    auto* fri = control<QCheckBox>(&dlg, 138);
    daily->click();
    EXPECT_FALSE(once->isChecked());
    EXPECT_TRUE(daily->isChecked());
    mon->click();
    fri->click();
    EXPECT_FALSE(daily->isChecked());
    EXPECT_TRUE(mon->isChecked() && fri->isChecked());
    EXPECT_EQ(dlg.fields().days, DaySet("0100010"));
    once->click();
    EXPECT_FALSE(mon->isChecked() || fri->isChecked() || daily->isChecked());
}

TEST_F(Windows, SaveChangeAndDelete) {
    ASSERT_TRUE(TempWorld::writeFile(scheduleFile(), ""));
    auto f = frame();
    // The first tick creates the editor and tries to enable. The file is empty, so enabling fails
    // with its message and the status stays disabled.
    f->tick(); // the first tick makes the editor and enables (the file is empty)
    TimerDlg* editor = f->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->status(), QStringLiteral("Scheduler is disabled"));
    EXPECT_EQ(world.shownMessages(), QStringList{"There are no scheduled recordings"});
    world.clearShownMessages();

    control<QLineEdit>(editor, TimerDlg::kName)->setText(QStringLiteral("Long"));
    control<QLineEdit>(editor, TimerDlg::kWindow)->setText(QStringLiteral("0,0,320,240"));
    control<QLineEdit>(editor, TimerDlg::kDuration)->setText(QStringLiteral("25:00:00"));
    // 25:00:00 is within the 99:59:59 limit, so the entry saves. Answering no to the question
    // leaves the engine disabled.
    world.answer({"no"}); // not enabled now
    control<QPushButton>(editor, TimerDlg::kSave)->click();
    EXPECT_EQ(world.shownMessages(), QStringList{"Enable scheduler now?"});
    ListDlg* list = f->listWindow();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->listView()->topLevelItemCount(), 1);
    EXPECT_EQ(list->listView()->topLevelItem(0)->text(4), QStringLiteral(" Once"));
    const QByteArray saved = TempWorld::readFile(scheduleFile());
    EXPECT_TRUE(saved.startsWith("Long URL:  START: ")) << saved.constData();
    EXPECT_FALSE(f->engine().active());

    // Change it: the editor shows 25:00:00; closing without saving changes nothing.
    control<QLineEdit>(editor, TimerDlg::kDuration)->setText(QStringLiteral("00:00:01"));
    list->listView()->topLevelItem(0)->setSelected(true);
    // Change fills the editor from the selected row and overwrites the duration typed above.
    // Closing the editor then ends the program with code 0, and the file is not written.
    list->change();
    EXPECT_EQ(control<QLineEdit>(editor, TimerDlg::kDuration)->text(), QStringLiteral("25:00:00"));
    EXPECT_EQ(editor->status(), QStringLiteral("Scheduller is disabled"));
    EXPECT_EQ(f->mode(), ListMode::Change);
    editor->close();
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(TempWorld::readFile(scheduleFile()), saved);

    // Two more rows, then delete two of three.
    ASSERT_TRUE(TempWorld::writeFile(scheduleFile(), saved + saved + saved));
    f->setMode(ListMode::View);
    f->openList(ListMode::View);
    list = f->listWindow();
    ASSERT_EQ(list->listView()->topLevelItemCount(), 3);
    world.clearShownMessages();
    // With nothing selected, the first delete only shows "No items selected". The second removes
    // rows 0 and 2 of three identical lines and leaves one copy.
    list->deleteEntries();
    list->listView()->topLevelItem(0)->setSelected(true);
    list->listView()->topLevelItem(2)->setSelected(true);
    world.answer({"yes"});
    list->deleteEntries();
    EXPECT_EQ(world.shownMessages(),
              (QStringList{"No items selected", "Remove 2 scheduled items ?",
                           "Scheduler is now disabled. Click ENABLE to restart"}));
    EXPECT_EQ(TempWorld::readFile(scheduleFile()), saved);
    EXPECT_EQ(list->listView()->topLevelItemCount(), 1);
}

} // namespace
