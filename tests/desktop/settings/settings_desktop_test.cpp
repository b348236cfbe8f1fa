// The settings dialogs on a real desktop, worked with pointer clicks: the
// settings dialog's checks on closing and its DVD format change, the
// recommended settings reopening the settings dialog, and each small option
// dialog setting what it is about. Every dialog leaves a screenshot in
// build/tests/settings-shots.

#include "dialogdriver.h"

#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/panel/detectionmodedlg.h"
#include "recorder/panel/hidemodedlg.h"
#include "recorder/panel/monitordlg.h"
#include "recorder/panel/settingsdialogs.h"
#include "recorder/panel/settingsvalidation.h"
#include "recorder/panel/themeoptionsdlg.h"
#include "recorder/panel/videoacceldlg.h"
#include "recorder/panel/videooptionsdlg.h"
#include "recorder/panel/welcomedlg.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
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

class SettingsDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests need the test desktop (scripts/with-desktop)";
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

    QString saved(const char* key) const {
        const QString text = QString::fromUtf8(TempWorld::readFile(settingsStore().SettingsPath));
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String(key)))
                return line.mid(int(qstrlen(key)));
        return {};
    }

    static QAbstractButton* okOf(QWidget* dialog) {
        auto* box = dialog->findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Ok) : nullptr;
    }

    TempWorld world;
};

template <class T> T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST_F(SettingsDesktopTest, SettingsDialogRefusesABadTimeThenRecordsADvd) {
    bool missedSettings = true, missedDvd = true, missedOptions = true;
    QStringList shots;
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
            click(format);
            ASSERT_TRUE(waitFor([&] { return format->view()->isVisible(); }));
            const QModelIndex dvdEntry = format->model()->index(format->findText("DVD"), 0);
            clickAt(format->view()->viewport(), format->view()->visualRect(dvdEntry).center());
            ASSERT_TRUE(waitFor(
                [&] { return format->currentText() == QStringLiteral("DVD") && !missedOptions; },
                20000));
            ASSERT_TRUE(waitFor([&] {
                return child<QComboBox>(dialog, "1035")->currentText() == QStringLiteral("25");
            }));
            EXPECT_EQ(child<QComboBox>(dialog, "1034")->currentText(), QStringLiteral("4000"));
            EXPECT_EQ(child<QComboBox>(dialog, "1037")->currentText(), QStringLiteral("256"));

            // Both record boxes cleared: they check themselves again.
            for (const char* name : {"1058", "1060"}) {
                auto* box = child<QCheckBox>(dialog, name);
                if (box->isChecked()) {
                    click(box);
                    EXPECT_TRUE(waitFor([&] { return !box->isChecked(); }));
                }
            }
            // Two hours and no size: a whole disc.
            time->setText(QStringLiteral("02:00:00"));
            size->clear();
            world.clearShownMessages();
            click(close);
        },
        &missedSettings);

    const int result = openSettingsDialog(nullptr, SettingsDlgHooks{});
    EXPECT_FALSE(missedSettings || missedDvd || missedOptions);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("2"));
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
    EXPECT_EQ(dvdValues().DvdVideoBitrate, 3000);
    for (const QString& shot : shots)
        EXPECT_FALSE(shot.isEmpty());
}

TEST_F(SettingsDesktopTest, RecommendedFullScreenWebinarThenTheSettingsDialog) {
    bool missedDefaults = true, missedSettings = true;
    QString shownFormat, shownRate;
    whenShown(
        QStringLiteral("Pellora Video Recommended Settings"),
        [&](QWidget* dialog) {
            EXPECT_FALSE(screenshot(dialog, QStringLiteral("recommended-settings")).isEmpty());
            auto* list = child<QListWidget>(dialog, "1098");
            const QList<QListWidgetItem*> items =
                list->findItems(QStringLiteral("Full Screen webinars (WMV)"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            clickAt(list->viewport(), list->visualItemRect(items[0]).center());
            ASSERT_TRUE(waitFor([&] { return items[0]->isSelected(); }));
            click(okOf(dialog));
        },
        &missedDefaults);
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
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
    EXPECT_EQ(status, QStringList{QStringLiteral("SetRegion: Full Screen")});
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("1"));
    EXPECT_EQ(saved("Video Bitrate: "), QStringLiteral("3000"));
    EXPECT_EQ(saved("Audio Bitrate: "), QStringLiteral("128"));
    EXPECT_EQ(saved("Frame Rate: "), QStringLiteral("10.00"));
    EXPECT_EQ(saved("Fullscreen: "), QStringLiteral("1"));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(saved("xTop: "), QString::number(desktop.left()));
    EXPECT_EQ(saved("yTop: "), QString::number(desktop.top()));
    EXPECT_EQ(saved("xBottom: "), QString::number(desktop.right() + 1));
    EXPECT_EQ(saved("yBottom: "), QString::number(desktop.bottom() + 1));
}

TEST_F(SettingsDesktopTest, OptionDialogsSetWhatTheyAreAbout) {
    Settings& s = settings();
    s.Protocol = 8;
    s.xTop = 100, s.yTop = 100, s.xBottom = 740, s.yBottom = 460; // 640 x 360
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
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        ASSERT_TRUE(waitMapped(dialog.get()));
        EXPECT_FALSE(screenshot(dialog.get(), QLatin1String(c.shot)).isEmpty());
        if (QLatin1String(c.shot) == QLatin1String("video-capture-options-mp4")) {
            auto* hint = child<QLabel>(dialog.get(), "hint");
            EXPECT_EQ(hint->text(), QStringLiteral("iPhone/iPod, check the Resize box (suggested "
                                                   "video size 480x270)"));
            EXPECT_EQ(child<QLineEdit>(dialog.get(), "1161")->text(), QStringLiteral("480x270"));
        }
        if (c.clickName) {
            auto* button = child<QAbstractButton>(dialog.get(), c.clickName);
            const bool before = button->isChecked();
            click(button);
            EXPECT_TRUE(waitFor([&] { return button->isChecked() != before; }));
        }
        click(okOf(dialog.get()));
        EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(saved(c.key), QLatin1String(c.value));
    }
    EXPECT_TRUE(world.shownMessages().isEmpty()) << world.shownMessages().join(u'|').toStdString();
}

TEST_F(SettingsDesktopTest, HooksNotWiredSayTheyAreNotAvailable) {
    bool missed = true;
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
    settingsStore().closeMainPanel = [&] { ++programClosed; };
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
            EXPECT_TRUE(waitFor([&] { return world.shownMessages().size() == 1; }));
            EXPECT_TRUE(dialog->isVisible());
            click(button);
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, SettingsDlgHooks{}), QDialog::Accepted);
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

QAction* menuCommand(QWidget* dialog, const QString& text) {
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// The dialogs other parts own come in through the hooks: the settings dialog
// stays open across them and shows what they changed.
TEST_F(SettingsDesktopTest, HookedDialogsKeepTheSettingsDialogOpen) {
    SettingsDlgHooks hooks;
    int codecs = 0;
    hooks.installedCodecs = [&](QWidget*) {
        ++codecs;
        Settings& s = settings();
        s.Protocol = 6;
        s.VideoCodec = QStringLiteral("Motion JPEG Video Codec");
        return true;
    };
    hooks.universalAudioDriver = [](QWidget*) { settings().AudioGopher = 1; };
    bool missed = true;
    QString codecFormat, driverFormat, audioLabel;
    bool fullScreenEnabled = true, stillOpen = false;
    whenShown(
        QStringLiteral("Pellora Video Capture Settings"),
        [&](QWidget* dialog) {
            auto* format = child<QComboBox>(dialog, "1054");
            menuCommand(dialog, QStringLiteral("Installed video &codecs"))->trigger();
            codecFormat = format->currentText();
            menuCommand(dialog, QStringLiteral("&Universal Audio Driver (UAD)"))->trigger();
            driverFormat = format->currentText();
            audioLabel = child<QLabel>(dialog, "1169")->text();
            fullScreenEnabled = child<QCheckBox>(dialog, "1027")->isEnabled();
            stillOpen = dialog->isVisible();
            click(child<QPushButton>(dialog, "2"));
        },
        &missed);
    EXPECT_EQ(openSettingsDialog(nullptr, hooks), QDialog::Rejected);
    EXPECT_FALSE(missed);
    EXPECT_EQ(codecs, 1);
    EXPECT_EQ(codecFormat, QStringLiteral("Motion JPEG Video Codec"));
    EXPECT_EQ(driverFormat, QStringLiteral("MPEG-2"));
    EXPECT_EQ(audioLabel, QStringLiteral("Audio setup: Universal Audio"));
    EXPECT_FALSE(fullScreenEnabled);
    EXPECT_TRUE(stillOpen);
    // Cancel takes the changes back, in memory and in the file.
    EXPECT_EQ(settings().AudioGopher, 0);
    EXPECT_EQ(saved("Audio_Gopher: "), QStringLiteral("0"));
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("1"));
}

} // namespace

namespace {

// From a welcome dialog the recommended settings apply and return to it; the
// settings dialog does not open.
TEST_F(SettingsDesktopTest, RecommendedSettingsFromWelcome) {
    bool missedWelcome = true, missedDefaults = true, missedSettings = true;
    bool welcomeFlag = false;
    whenShown(
        QStringLiteral("Welcome to Pellora Video Capture"),
        [&](QWidget* welcome) {
            whenShown(
                QStringLiteral("Pellora Video Recommended Settings"),
                [&](QWidget* dialog) {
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
            whenShown(
                QStringLiteral("Pellora Video Capture Settings"), [](QWidget* w) { w->close(); },
                &missedSettings, 3000);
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
    EXPECT_EQ(saved("Protocol: "), QStringLiteral("4"));
    EXPECT_EQ(saved("Frame Rate: "), QStringLiteral("10.00"));
}

} // namespace
