// The settings dialogs on a real desktop, worked with pointer clicks: the
// settings dialog's checks on closing and its DVD format change, the
// recommended settings reopening the settings dialog, and each small option
// dialog setting what it is about. Every dialog leaves a screenshot in
// build/tests/settings-shots.

#include "dialogdriver.h"

#include "platform/bus/windowbus.h"
#include "platform/bus/windowmessages.h"
#include "platform/desktop/x11desktop.h"
#include "recorder/control/dvdbitrate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/panel/settingsvalidation.h"
#include "recorder/panel/windows/detectionmodedlg.h"
#include "recorder/panel/windows/hidemodedlg.h"
#include "recorder/panel/windows/monitordlg.h"
#include "recorder/panel/windows/settingsdialogs.h"
#include "recorder/panel/windows/themeoptionsdlg.h"
#include "recorder/panel/windows/videoacceldlg.h"
#include "recorder/panel/windows/videooptionsdlg.h"
#include "recorder/panel/windows/welcomedlg.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <functional>
#include <memory>

using namespace recorder;
using namespace settingstest;
using testsupport::TempWorld;

namespace {

// Each test starts from a freshly loaded settings file. The global store, startup facts, DVD
// values and the DVD bitrate question are reset, and the program folder is pointed at the
// temporary world. Locating and loading the settings must both return 1, and the tests need the
// xcb platform.
class SettingsDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests need the test desktop (scripts/with-desktop)";
        // Reset before ProgramFolder is set, since replacing facts() would clear it again.
        settingsStore() = SettingsStore{};
        facts() = StartupFacts{};
        dvdValues() = DvdValues{};
        resetDvdBitrateQuestion();
        facts().ProgramFolder = world.programFolder();
        detectSystemVersion(facts());
        ASSERT_EQ(settingsStore().locateSettings(), 1);
        ASSERT_EQ(settingsStore().loadSettings(), 1);
    }
    void TearDown() override {
        settingsStore() = SettingsStore{};
        facts() = StartupFacts{};
    }

    // Returns the rest of the first line of the saved file that starts with `key`, with lines
    // split on CRLF. For the line "Protocol: 2" and the key "Protocol: " it gives "2"; with no
    // such line it gives an empty string.
    QString saved(const char* key) const {
        const QString text = QString::fromUtf8(TempWorld::readFile(settingsStore().SettingsPath));
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String(key)))
                return line.mid(int(qstrlen(key)));
        return {};
    }

    // Null when the dialog has no button box or the box has no Ok button.
    static QAbstractButton* okOf(QWidget* dialog) {
        auto* box = dialog->findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Ok) : nullptr;
    }

    // Gives the program folder, collects the messages shown during the test and takes the answers
    // given to the questions asked.
    TempWorld world;
};

// A miss is recorded as a failure naming the object, but the test goes on and null is returned.
template <class T> T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST_F(SettingsDesktopTest, SettingsDialogRefusesABadTimeThenRecordsADvd) {
    bool missedSettings = true, missedDvd = true, missedOptions = true;
    QStringList shots;
    // Queued before the dialog opens, since openSettingsDialog blocks until it closes; every check
    // in the action runs inside that dialog's event loop.
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            shots << screenshot(dialog, QStringLiteral("settings-dialog"));
            auto* time = child<QLineEdit>(dialog, "1056");
            auto* size = child<QLineEdit>(dialog, "1055");
            auto* close = child<QPushButton>(dialog, "1");

            // A time without its leading zero: the message, and the dialog stays.
            time->setText(QStringLiteral("1:00:00"));
            click(close);
            EXPECT_TRUE(waitFor([&] { return !world.shownMessages().isEmpty(); }));
            EXPECT_EQ(world.shownMessages(),
                      QStringList{QStringLiteral("Unknown stop time format! (hh:mm:ss)")});
            EXPECT_TRUE(dialog->isVisible());

            // DVD from the format list: the DVD options (PAL), then the video options.
            whenShown(
                QStringLiteral("DVD Options"),
                [&](QWidget* dvd) {
                    shots << screenshot(dvd, QStringLiteral("dvd-options"));
                    auto* pal = child<QRadioButton>(dvd, "pal");
                    click(pal);
                    EXPECT_TRUE(waitFor([&] { return pal->isChecked(); }));
                    click(okOf(dvd));
                },
                &missedDvd);
            whenShown(
                QStringLiteral("Video Capture Options"),
                [&](QWidget* options) {
                    shots << screenshot(options, QStringLiteral("video-capture-options"));
                    click(okOf(options));
                },
                &missedOptions);
            auto* format = child<QComboBox>(dialog, "1054");
            // Opens the popup, then clicks the DVD row at its place in the popup's viewport.
            click(format);
            ASSERT_TRUE(waitFor([&] { return format->view()->isVisible(); }));
            const QModelIndex dvdEntry = format->model()->index(format->findText("DVD"), 0);
            clickAt(format->view()->viewport(), format->view()->visualRect(dvdEntry).center());
            // Waits up to 20 seconds; missedOptions turns false only once the video options action
            // has run.
            ASSERT_TRUE(waitFor(
                [&] { return format->currentText() == QStringLiteral("DVD") && !missedOptions; },
                20000));
            // PAL moves the frame rate to 25.
            ASSERT_TRUE(waitFor([&] {
                return child<QComboBox>(dialog, "1035")->currentText() == QStringLiteral("25");
            }));
            EXPECT_EQ(child<QComboBox>(dialog, "1034")->currentText(), QStringLiteral("4000"));
            EXPECT_EQ(child<QComboBox>(dialog, "1037")->currentText(), QStringLiteral("256"));

            // Both record boxes cleared: they check themselves again.
            for (const char* name : {"1058", "1060"}) {
                auto* box = child<QCheckBox>(dialog, name);
                // Only checked boxes are clicked, so each box is cleared once.
                if (box->isChecked()) {
                    click(box);
                    EXPECT_TRUE(waitFor([&] { return !box->isChecked(); }));
                }
            }
            // Two hours and no size: a whole disc.
            time->setText(QStringLiteral("02:00:00"));
            size->clear();
            // Cleared so the final check sees only messages from the second close.
            world.clearShownMessages();
            click(close);
        },
        &missedSettings);

    // Blocks until the dialog closes; by then each queued action has run or timed out.
    const int result = openSettingsDialog(nullptr, SettingsDlgHooks{});
    EXPECT_FALSE(missedSettings || missedDvd || missedOptions);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("2"));
    // An empty size saves as 4096, and two hours saves as 7200 seconds.
    EXPECT_EQ(saved("Max File Size: "), QStringLiteral("4096"));
    EXPECT_EQ(saved("Max File Time: "), QStringLiteral("7200"));
    EXPECT_EQ(saved("Frame Rate: "), QStringLiteral("25.00"));
    EXPECT_EQ(saved("Video Bitrate: "), QStringLiteral("4000"));
    EXPECT_EQ(saved("Audio Bitrate: "), QStringLiteral("256"));
    EXPECT_EQ(saved("vSize: "), QStringLiteral("720x576"));
    EXPECT_EQ(saved("DVD_Mode: "), QString::number(1 | 4 | 32))
        << "PAL with the DVD default aspect";
    EXPECT_EQ(saved("Audio Only: "), QStringLiteral("0"));
    EXPECT_EQ(saved("Video Only: "), QStringLiteral("0"));
    // The DVD bitrate kept in dvdValues is checked apart from the saved video bitrate, and differs
    // from it.
    EXPECT_EQ(dvdValues().DvdVideoBitrate, 3000);
    for (const QString& shot : shots)
        EXPECT_FALSE(shot.isEmpty());
}

TEST_F(SettingsDesktopTest, RecommendedFullScreenWebinarThenTheSettingsDialog) {
    bool missedDefaults = true, missedSettings = true;
    QString shownFormat, shownRate;
    // Both dialogs are watched before the recommended settings open; OK there opens the settings
    // dialog, which is then left with the button named "2".
    whenShown(
        QStringLiteral("Pellora Video Recommended Settings"),
        [&](QWidget* dialog) {
            EXPECT_FALSE(screenshot(dialog, QStringLiteral("recommended-settings")).isEmpty());
            auto* list = child<QListWidget>(dialog, "1098");
            const QList<QListWidgetItem*> items =
                list->findItems(QStringLiteral("Full Screen webinars (WMV)"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            // Item rectangles are in viewport coordinates, so the click goes to the viewport.
            clickAt(list->viewport(), list->visualItemRect(items[0]).center());
            ASSERT_TRUE(waitFor([&] { return items[0]->isSelected(); }));
            click(okOf(dialog));
        },
        &missedDefaults);
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            // Values are copied out here and checked after the dialogs close.
            shownFormat = child<QComboBox>(dialog, "1054")->currentText();
            shownRate = child<QComboBox>(dialog, "1035")->currentText();
            click(child<QPushButton>(dialog, "2"));
        },
        &missedSettings);

    QStringList status;
    SettingsDlgHooks hooks;
    hooks.status = [&](const QString& line) { status << line; };
    EXPECT_EQ(openRecommendedSettings(nullptr, hooks), QDialog::Accepted);
    EXPECT_FALSE(missedDefaults || missedSettings);
    EXPECT_EQ(shownFormat, QStringLiteral("Windows Media"));
    EXPECT_EQ(shownRate, QStringLiteral("10"));
    // Full screen reaches the status hook as exactly one line.
    EXPECT_EQ(status, QStringList{QStringLiteral("SetRegion: Full Screen")});
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("1"));
    EXPECT_EQ(saved("Video Bitrate: "), QStringLiteral("3000"));
    EXPECT_EQ(saved("Audio Bitrate: "), QStringLiteral("128"));
    EXPECT_EQ(saved("Frame Rate: "), QStringLiteral("10.00"));
    EXPECT_EQ(saved("Fullscreen: "), QStringLiteral("1"));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(saved("xTop: "), QString::number(desktop.left()));
    EXPECT_EQ(saved("yTop: "), QString::number(desktop.top()));
    // The saved corners are exclusive: QRect::right() is left + width - 1, so a 1920x1080 screen
    // at 0,0 gives xBottom 1920 and yBottom 1080.
    EXPECT_EQ(saved("xBottom: "), QString::number(desktop.right() + 1));
    EXPECT_EQ(saved("yBottom: "), QString::number(desktop.bottom() + 1));
}

TEST_F(SettingsDesktopTest, OptionDialogsSetWhatTheyAreAbout) {
    // Protocol 8 and a 640 by 360 region are set in memory before any option dialog is built.
    Settings& s = settings();
    s.Protocol = 8;
    s.xTop = 100, s.yTop = 100, s.xBottom = 740, s.yBottom = 460; // 640 x 360
    // One row per dialog: the screenshot name, a factory, the button to toggle (nullptr leaves it
    // alone), and the key and value expected in the file after OK.
    struct Case {
        const char* shot;
        std::function<QDialog*()> make;
        const char* clickName; // nullptr: only looked at
        const char* key;
        const char* value;
    } cases[] = {
        {"monitor-selection", [] { return new MonitorDlg; }, "monitor2", "Monitor: ", "2"},
        {"detection-mode", [] { return new DetectionModeDlg; }, "manual", "AutoMark: ", "0"},
        {"video-acceleration", [] { return new VideoAccelDlg; }, "player", "Video Accel: ", "0"},
        {"theme-options", [] { return new ThemeOptionsDlg; }, "basic", "BasicTheme: ", "1"},
        {"hide-mode", [] { return new HideModeDlg; }, "hide", "Hide: ", "1"},
        {"video-capture-options-mp4", [] { return new VideoOptionsDlg; }, "basic", "Screen: ", "1"},
        {"welcome", [] { return new WelcomeDlg(WelcomeDlg::Kind::PlainStart, SettingsDlgHooks{}); },
         "showAtStart", "ShowStart: ", "0"},
        {"welcome-basic-theme",
         [] { return new WelcomeDlg(WelcomeDlg::Kind::BasicThemeStart, SettingsDlgHooks{}); },
         nullptr, "ShowStart: ", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // Each dialog is shown modeless with show(), not exec(), so the test drives it directly
        // and it is deleted at the end of its iteration.
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        ASSERT_TRUE(waitMapped(dialog.get()));
        EXPECT_FALSE(screenshot(dialog.get(), QLatin1String(c.shot)).isEmpty());
        // Only the MP4 options case checks the hint text and the size field.
        if (QLatin1String(c.shot) == QLatin1String("video-capture-options-mp4")) {
            auto* hint = child<QLabel>(dialog.get(), "hint");
            EXPECT_EQ(hint->text(), QStringLiteral("iPhone/iPod, check the Resize box (suggested "
                                                   "video size 480x270)"));
            EXPECT_EQ(child<QLineEdit>(dialog.get(), "1161")->text(), QStringLiteral("480x270"));
        }
        if (c.clickName) {
            auto* button = child<QAbstractButton>(dialog.get(), c.clickName);
            // Comparing with the state before works whether the button starts checked or not.
            const bool before = button->isChecked();
            click(button);
            EXPECT_TRUE(waitFor([&] { return button->isChecked() != before; }));
        }
        click(okOf(dialog.get()));
        // The dialog's result is read only once it has hidden.
        EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(saved(c.key), QLatin1String(c.value));
    }
    // No case may show any message.
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
}

TEST_F(SettingsDesktopTest, HooksNotWiredSayTheyAreNotAvailable) {
    bool missed = true;
    // The button named "1041" has no hook behind it here, so the dialog answers with a message and
    // stays open until "2" is clicked.
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            click(child<QPushButton>(dialog, "1041"));
            EXPECT_TRUE(waitFor([&] { return !world.shownMessages().isEmpty(); }));
            click(child<QPushButton>(dialog, "2"));
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, SettingsDlgHooks{}), QDialog::Rejected);
    EXPECT_FALSE(missed);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("The audio setup is not available in this version yet.")});

    // While recording the dialog does not open.
    world.clearShownMessages();
    // No watch is queued for this call, so the test depends on the dialog not opening at all.
    SettingsDlgHooks recording;
    recording.isRecording = [] { return true; };
    EXPECT_EQ(openSettingsDialog(nullptr, recording), QDialog::Rejected);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot access this function at this time")});
}

} // namespace

namespace {

TEST_F(SettingsDesktopTest, BackgroundModeButtonSwitchesAndClosesTheProgram) {
    int programClosed = 0;
    SettingsDlgHooks hooks;
    // closeProgram only counts calls; the test expects exactly one.
    hooks.closeProgram = [&] { ++programClosed; };
    // Read before the dialog opens; the file as loaded in SetUp may have no such line, or a 0.
    const QString before = saved("HideWindow: ");
    bool missed = true;
    QString buttonText;
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            auto* button = child<QPushButton>(dialog, "32956");
            buttonText = button->text();
            // Asked first; No changes nothing.
            world.answer({QStringLiteral("no"), QStringLiteral("yes")});
            click(button);
            // Exactly one question has been asked before the second click.
            EXPECT_TRUE(waitFor([&] { return world.shownMessages().size() == 1; }));
            EXPECT_TRUE(dialog->isVisible());
            click(button);
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, hooks), QDialog::Accepted);
    EXPECT_FALSE(missed);
    EXPECT_EQ(buttonText, QStringLiteral("Enable"));
    EXPECT_EQ(world.shownMessages(),
              QStringList(2, QStringLiteral("Pellora Video Capture will close after this "
                                            "change.\\n\\nContinue?")));
    EXPECT_TRUE(before.isEmpty() || before == QStringLiteral("0"));
    EXPECT_EQ(saved("HideWindow: "), QStringLiteral("1"));
    EXPECT_EQ(programClosed, 1);
}

} // namespace

namespace {

// Matches the exact action text, mnemonic ampersand included, among all QAction children; on no
// match it records a failure and returns null.
QAction* menuCommand(QWidget* dialog, const QString& text) {
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// "Restore initial settings" asks, puts the initial file in place, leaves the
// dialog without saving over it, and ends the program; No changes nothing.
TEST_F(SettingsDesktopTest, RestoreInitialSettingsEndsTheProgram) {
    // Protocol 5 is saved first, so the file differs from the initial one and a No leaves a
    // visible 5.
    settings().Protocol = 5;
    ASSERT_EQ(settingsStore().saveSettings(), 1);
    const QByteArray initial =
        TempWorld::readFile(world.programFolder() + QStringLiteral("/SettingsIni.ini"));
    int programClosed = 0;
    SettingsDlgHooks hooks;
    hooks.closeProgram = [&] { ++programClosed; };
    bool missed = true;
    QString afterNo;
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            world.answer({QStringLiteral("no"), QStringLiteral("yes")});
            QAction* restore = menuCommand(dialog, QStringLiteral("Restore &initial settings"));
            // trigger() runs the command to its end here. The first answer is No, so the file is
            // read unchanged in between; the second answer, Yes, restores it.
            restore->trigger();
            afterNo = saved("Protocol: ");
            restore->trigger();
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, hooks), QDialog::Rejected);
    EXPECT_FALSE(missed);
    EXPECT_EQ(afterNo, QStringLiteral("5"));
    // Byte for byte the initial file, so leaving the dialog did not write over it.
    EXPECT_EQ(TempWorld::readFile(settingsStore().SettingsPath), initial);
    EXPECT_EQ(programClosed, 1);
}

// The dialogs other parts own come in through the hooks: the settings dialog
// stays open across them and shows what they changed; they save their own
// choices, which Cancel leaves alone.
TEST_F(SettingsDesktopTest, HookedDialogsKeepTheSettingsDialogOpen) {
    SettingsDlgHooks hooks;
    int codecs = 0;
    // The codec hook stands in for a dialog that saves its own choice: format 6 with a named
    // codec, written to the file at once.
    hooks.installedCodecs = [&](QWidget*) {
        ++codecs;
        Settings& s = settings();
        s.Protocol = 6;
        s.VideoCodec = QStringLiteral("Motion JPEG Video Codec");
        settingsStore().saveSettings();
        return true;
    };
    // The driver hook only sets AudioGopher and saves.
    hooks.universalAudioDriver = [](QWidget*) {
        settings().AudioGopher = 1;
        settingsStore().saveSettings();
    };
    bool missed = true;
    QString codecFormat, codecRate, codecRateSaved, driverFormat, audioLabel;
    bool fullScreenEnabled = true, stillOpen = false;
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            auto* format = child<QComboBox>(dialog, "1054");
            // Menu commands run synchronously, so the dialog's fields can be read right after each
            // hook returns.
            menuCommand(dialog, QStringLiteral("Installed video &codecs"))->trigger();
            codecFormat = format->currentText();
            // Frame rate is read from the combo and from the file, both after the codec hook.
            codecRate = child<QComboBox>(dialog, "1035")->currentText();
            codecRateSaved = saved("Frame Rate: ");
            menuCommand(dialog, QStringLiteral("&Universal Audio Driver (UAD)"))->trigger();
            driverFormat = format->currentText();
            audioLabel = child<QLabel>(dialog, "1169")->text();
            // Read after the driver choice, which the checks below expect to disable this box.
            fullScreenEnabled = child<QCheckBox>(dialog, "1027")->isEnabled();
            stillOpen = dialog->isVisible();
            click(child<QPushButton>(dialog, "2"));
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, hooks), QDialog::Rejected);
    EXPECT_FALSE(missed);
    EXPECT_EQ(codecs, 1);
    EXPECT_EQ(codecFormat, QStringLiteral("Motion JPEG Video Codec"));
    EXPECT_EQ(codecRate, QStringLiteral("15")) << "a codec chosen as format records at 15 fps";
    EXPECT_EQ(codecRateSaved, QStringLiteral("15.00"));
    EXPECT_EQ(driverFormat, QStringLiteral("MPEG-2"));
    EXPECT_EQ(audioLabel, QStringLiteral("Audio setup: Universal Audio"));
    EXPECT_FALSE(fullScreenEnabled);
    EXPECT_TRUE(stillOpen);
    // Cancel leaves what the driver and the codec list saved, in memory and
    // in the file: the driver with the MPEG-2 it records.
    EXPECT_EQ(settings().AudioGopher, 1);
    EXPECT_EQ(saved("Audio_Gopher: "), QStringLiteral("1"));
    // Protocol 0 is the value the MPEG-2 pick also yields in the cancel test below.
    EXPECT_EQ(settings().Protocol, 0);
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("0"));
    EXPECT_EQ(saved("Video Codec: "), QStringLiteral("Motion JPEG Video Codec"));
}

// Picks `name` in the format list with the pointer.
void pickFormat(QWidget* dialog, const QString& name) {
    // An ASSERT failure here returns only from this helper; the caller goes on.
    auto* format = child<QComboBox>(dialog, "1054");
    click(format);
    ASSERT_TRUE(waitFor([&] { return format->view()->isVisible(); }));
    const QModelIndex entry = format->model()->index(format->findText(name), 0);
    clickAt(format->view()->viewport(), format->view()->visualRect(entry).center());
}

// Cancel takes back the format chosen in this dialog, and only that: the
// option dialogs opened from its menu saved their choices, which stay.
TEST_F(SettingsDesktopTest, CancelTakesBackOnlyWhatTheDialogChanged) {
    // The values from the loaded settings, so the changes below show.
    ASSERT_EQ(settings().Protocol, 1);
    ASSERT_EQ(settings().AutoMark, 1);
    bool missed = true, missedOptions = true, missedMode = true, missedTheme = true;
    int protocolAfterPick = -1;
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            // Picking MPEG-2 opens the video options, so its watch is queued first.
            whenShown(
                QStringLiteral("Video Capture Options"),
                [&](QWidget* options) { click(okOf(options)); }, &missedOptions);
            pickFormat(dialog, QStringLiteral("MPEG-2"));
            // Waits up to 20 seconds for both the options dialog and the format change in memory.
            ASSERT_TRUE(waitFor([&] { return !missedOptions && settings().Protocol == 0; }, 20000));
            protocolAfterPick = settings().Protocol;

            // Two option dialogs from the menu, each saving its choice.
            struct Option {
                const char* command;
                const char* title;
                const char* button;
                bool* missed;
            } options[] = {
                {"Video &detection mode", "Video Detection Mode", "manual", &missedMode},
                {"Windows &theme", "Windows Theme", "basic", &missedTheme},
            };
            // Each watch is queued just before its command is triggered.
            for (const Option& o : options) {
                whenShown(
                    QLatin1String(o.title),
                    [&](QWidget* optionDialog) {
                        auto* button = child<QAbstractButton>(optionDialog, o.button);
                        const bool before = button->isChecked();
                        click(button);
                        EXPECT_TRUE(waitFor([&] { return button->isChecked() != before; }));
                        click(okOf(optionDialog));
                    },
                    o.missed);
                menuCommand(dialog, QLatin1String(o.command))->trigger();
            }
            click(child<QPushButton>(dialog, "2"));
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, SettingsDlgHooks{}), QDialog::Rejected);
    EXPECT_FALSE(missed || missedOptions || missedMode || missedTheme);
    EXPECT_EQ(protocolAfterPick, 0) << "a format change takes effect at once";
    // Cancel restored the format but left the two option dialogs' choices, in memory and in the
    // file.
    EXPECT_EQ(settings().Protocol, 1);
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("1"));
    EXPECT_EQ(settings().AutoMark, 0);
    EXPECT_EQ(saved("AutoMark: "), QStringLiteral("0"));
    EXPECT_EQ(settings().BasicTheme, 1);
    EXPECT_EQ(saved("BasicTheme: "), QStringLiteral("1"));
}

// Every stored format shows in the format list under its name, and Close
// keeps it as it is (with its codec name).
TEST_F(SettingsDesktopTest, EveryStoredFormatShowsAndStays) {
    // Stored protocol and codec name, with the text the format list is expected to show for them;
    // protocols 7 and 8 both show as MP4.
    struct Case {
        int protocol;
        const char* codec;
        const char* shown;
    } cases[] = {
        {3, "", "Windows Media MPEG4"},
        {5, "", "Uncompressed"},
        {7, "MPEG-4 (MP4)", "MPEG-4 (MP4)"}, // the MP4 writer chosen among the codecs
        {7, "", "MPEG-4 (MP4)"},
        {8, "", "MPEG-4 (MP4)"},
        {6, "Motion JPEG Video Codec", "Motion JPEG Video Codec"},
    };
    // Protocol and codec are named in any failure of the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        SCOPED_TRACE(c.codec);
        Settings& s = settings();
        s.Protocol = c.protocol;
        s.VideoCodec = QLatin1String(c.codec);
        s.VideoBitrate = 3000;
        s.AudioBitrate = 128;
        // Saved first, so the file holds this case before the dialog opens.
        ASSERT_EQ(settingsStore().saveSettings(), 1);
        // Messages from earlier cases would otherwise fail this one.
        world.clearShownMessages();
        bool missed = true;
        QString shown;
        whenShown(
            QStringLiteral("Pellora Video Capture Settings"),
            [&](QWidget* dialog) {
                shown = child<QComboBox>(dialog, "1054")->currentText();
                click(child<QPushButton>(dialog, "1"));
                // A check that keeps the dialog open must not hold up the rest.
                if (!waitFor([&] { return !dialog->isVisible(); }))
                    click(child<QPushButton>(dialog, "2"));
            },
            &missed);
        // If the fallback button "2" had to be used, the result is not Accepted and the case
        // fails.
        EXPECT_EQ(openSettingsDialog(nullptr, SettingsDlgHooks{}), QDialog::Accepted);
        EXPECT_FALSE(missed);
        EXPECT_EQ(shown, QLatin1String(c.shown));
        EXPECT_TRUE(world.shownMessages().isEmpty())
            << world.shownMessages().join(u'|').toStdString();
        // Closing kept the protocol and codec exactly as stored.
        EXPECT_EQ(saved("Protocol: "), QString::number(c.protocol));
        EXPECT_EQ(saved("Video Codec: "), QLatin1String(c.codec));
    }
}

} // namespace

namespace {

// From a welcome dialog the recommended settings apply and return to it; the
// settings dialog does not open.
TEST_F(SettingsDesktopTest, RecommendedSettingsFromWelcome) {
    bool missedWelcome = true, missedDefaults = true, missedSettings = true;
    bool welcomeFlag = false;
    // Three watches: the welcome dialog, the recommended settings opened from it, and a settings
    // dialog expected never to show.
    whenShown(
        QStringLiteral("Welcome to Pellora Video Capture"),
        [&](QWidget* welcome) {
            whenShown(
                QStringLiteral("Pellora Video Recommended Settings"),
                [&](QWidget* dialog) {
                    // Read while the recommended dialog is up; after the welcome dialog ends it
                    // must be false again.
                    welcomeFlag = openedFromWelcome();
                    auto* list = child<QListWidget>(dialog, "1196");
                    QListWidgetItem* avi =
                        list->findItems(QStringLiteral("AVI files (AVI)"), Qt::MatchExactly)
                            .value(0);
                    ASSERT_NE(avi, nullptr);
                    clickAt(list->viewport(), list->visualItemRect(avi).center());
                    ASSERT_TRUE(waitFor([&] { return avi->isSelected(); }));
                    click(okOf(dialog));
                },
                &missedDefaults);
            // Given only 3 seconds; if the dialog ever shows, its action closes it and the check
            // after opening fails.
            whenShown(
                QStringLiteral("Pellora Video Capture Settings"), [](QWidget* w) { w->close(); },
                &missedSettings, 3000);
            // The button named "1222" opens the recommended settings from the welcome dialog.
            click(child<QPushButton>(welcome, "1222"));
            ASSERT_TRUE(waitFor([&] { return !missedDefaults; }, 15000));
            // Give a settings dialog the time it would need to show up.
            waitFor([&] { return !missedSettings; }, 3000);
            click(okOf(welcome));
        },
        &missedWelcome);
    EXPECT_EQ(openWelcomeDialog(nullptr, false, SettingsDlgHooks{}), QDialog::Accepted);
    EXPECT_FALSE(missedWelcome || missedDefaults);
    EXPECT_TRUE(missedSettings) << "the settings dialog opened";
    EXPECT_TRUE(welcomeFlag);
    EXPECT_FALSE(openedFromWelcome());
    // AVI is recorded as protocol 4 at 10 frames per second.
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("4"));
    EXPECT_EQ(saved("Frame Rate: "), QStringLiteral("10.00"));
}

} // namespace

namespace {

// Tools, "Setup Storage folder": the chooser starts at the recording folder;
// a folder that cannot be written is refused with a message; a good one is
// saved with its still-picture folder, and Cancel keeps it.
TEST_F(SettingsDesktopTest, ToolsMenuChoosesTheRecordingFolder) {
    // The recording folder as loaded, which the chooser shows first.
    const QString before = settings().RecordingFolder;
    ASSERT_FALSE(before.isEmpty());
    // A folder name with a space in it.
    const QString clips = world.root() + QStringLiteral("/My Clips");
    ASSERT_TRUE(QDir().mkpath(clips));
    // /proc takes no new files, not even from root.
    qputenv("PELLORA_FOLDER_SCRIPT", ("/proc\n" + clips + "\ncancel").toUtf8());
    bool missed = true;
    QStringList folderAfter;
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            // Runs the same command three times, noting the folder after each run. /proc is
            // refused and the folder stays `before`. The next run shows `before` and takes the
            // clips folder, and the third shows the clips folder and is cancelled. Hence the four
            // messages and the three folders checked below.
            for (int i = 0; i < 3; ++i) {
                QAction* command = menuCommand(dialog, QStringLiteral("Setup &Storage folder"));
                if (!command)
                    break;
                command->trigger();
                folderAfter << settings().RecordingFolder;
            }
            click(child<QPushButton>(dialog, "2"));
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, SettingsDlgHooks{}), QDialog::Rejected);
    // Cleared so later tests do not get the script.
    qunsetenv("PELLORA_FOLDER_SCRIPT");
    EXPECT_FALSE(missed);
    const QString chooser = QStringLiteral("Choose a folder to save recordings: %1");
    EXPECT_EQ(world.shownMessages(),
              (QStringList{chooser.arg(before),
                           QStringLiteral("Cannot write to the folder /proc.\\n\\nChoose a folder "
                                          "you can write to to save recordings."),
                           chooser.arg(before), chooser.arg(clips)}));
    EXPECT_EQ(folderAfter, (QStringList{before, clips, clips}));
    EXPECT_EQ(saved("Recording Folder: "), clips);
    // A Still folder is made inside the chosen folder and remembered.
    EXPECT_EQ(settingsStore().StillFolder, clips + QStringLiteral("/Still"));
    EXPECT_TRUE(QFileInfo(clips + QStringLiteral("/Still")).isDir());
    // The byte form of the folder matches its UTF-8 encoding.
    EXPECT_EQ(settingsStore().RecordingFolderAnsi, clips.toUtf8());
    EXPECT_TRUE(QDir(clips).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "the write test leaves nothing behind";
}

// Writes `values` over the key lines of a settings file.
void setKeys(const QString& path, const QList<std::pair<const char*, QString>>& values) {
    // Split on LF, each line keeps its CR; a replaced line is rebuilt, so its CR is added back.
    // Every line starting with a key is replaced, and a key missing from the file adds nothing.
    QList<QByteArray> lines = TempWorld::readFile(path).split('\n');
    for (const auto& [key, value] : values)
        for (QByteArray& line : lines)
            if (line.startsWith(key))
                line = QByteArray(key) + value.toUtf8() + '\r';
    ASSERT_TRUE(TempWorld::writeFile(path, lines.join('\n')));
}

// The running recorder without a recording folder (and no videos folder to
// make one in): the record command asks for a folder and opens the settings
// dialog instead of failing on a file name.
TEST(RecordingFolderMissing, RecordAsksForAFolderAndOpensTheSettings) {
    // A plain test, not the fixture: the recorder runs as its own program in a fresh temporary
    // world.
    TempWorld world;
    // A file where the videos folder would be: no default folder can be made.
    ASSERT_TRUE(TempWorld::writeFile(world.videosFolder(), "not a folder"));
    // The built program's Settings.ini is copied into the data folder, then edited.
    const QString settingsPath = world.dataFolder() + QStringLiteral("/Settings.ini");
    ASSERT_TRUE(TempWorld::writeFile(
        settingsPath,
        TempWorld::readFile(testsupport::builtProgramFolder() + QStringLiteral("/Settings.ini"))));
    // An empty recording folder; the other keys are set to fixed values before the program starts.
    setKeys(settingsPath, {{"Recording Folder: ", QString()},
                           {"ShowStart: ", QStringLiteral("0")},
                           {"BasicTheme: ", QStringLiteral("0")},
                           {"AutoMark: ", QStringLiteral("0")},
                           {"Spekto: ", QStringLiteral("1")},
                           {"Audio Source: ", QStringLiteral("VarAru5")},
                           {"Audio Output: ", QStringLiteral("Out")}});
    testsupport::ProgramRunner recorder(QStringLiteral("PelloraVideo"), {}, world);
    // On failure the program's output is printed.
    ASSERT_TRUE(
        testsupport::waitUntil([] { return platform::findWindow(QStringLiteral("Tarvo")); }, 25000))
        << recorder.output().toStdString();
    // Waits for the trace log to report the panel started before sending the command.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return TempWorld::readFile(world.root() + QStringLiteral("/trace.log"))
                .contains("Panel started");
        },
        10000));
    // The registered message named WM_RECORD_STOP_STR goes to the window titled Tarvo with zero
    // parameters.
    platform::sendMessage(QStringLiteral("Tarvo"),
                          platform::registerWindowMessage("WM_RECORD_STOP_STR"), 0, 0);
    const QString asked = QStringLiteral("The recording folder is not specified. Click OK to "
                                         "continue and choose a folder to save recordings");
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return world.shownMessages().contains(asked); }, 20000))
        << world.shownMessages().join(u'|').toStdString();
    platform::X11Desktop desktop;
    // Scans the desktop's top-level windows on each poll for a viewable settings window.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
                if (w.title == QStringLiteral("Pellora Video Capture Settings") && w.viewable)
                    return true;
            return false;
        },
        15000));
    // The missing folder must not end in a file name error.
    EXPECT_FALSE(
        world.shownMessages().join(u'|').contains(QStringLiteral("Cannot make file name")));
}

} // namespace
