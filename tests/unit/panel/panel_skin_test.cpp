// The skin: every named picture renders at 1x and 2x, and each control's
// picture has exactly the size of its place on the panel.

#include "recorder/panel/panelhittest.h"
#include "recorder/panel/panelskin.h"

#include <gtest/gtest.h>

using namespace recorder;

// Each named picture must render at 1x, render at exactly double size at 2x, and not be one flat
// colour. An unknown name gives a null image.
TEST(PanelSkin, EveryPictureRendersAtOneAndTwoTimes) {
    const QStringList names = PanelSkin::names();
    // The count is pinned, so adding or dropping a picture needs this number changed too.
    EXPECT_EQ(names.size(), 35);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage one = PanelSkin::render(name, 1);
        const QImage two = PanelSkin::render(name, 2);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(two.size(), one.size() * 2);
        // Something is drawn: not one flat colour.
        bool varied = false;
        // The scan stops at the first pixel that differs from the top-left one.
        for (int y = 0; y < one.height() && !varied; ++y)
            for (int x = 0; x < one.width() && !varied; ++x)
                varied = one.pixel(x, y) != one.pixel(0, 0);
        EXPECT_TRUE(varied);
    }
    EXPECT_TRUE(PanelSkin::render(QStringLiteral("NO_SUCH_PICTURE"), 1).isNull());
}

// Both modes are checked because background mode swaps STILL for the taller SHOW picture; the
// browser picture is checked on its own because it is not part of panelControls.
TEST(PanelSkin, PicturesFitTheirControls) {
    for (bool background : {false, true}) {
        for (const PanelControl& c : panelControls(background, kVolumeStart)) {
            SCOPED_TRACE(c.picture);
            EXPECT_EQ(PanelSkin::pictureSize(QString::fromLatin1(c.picture)), c.rect.size());
        }
    }
    const PanelControl browser = browserControl();
    EXPECT_EQ(PanelSkin::pictureSize(QString::fromLatin1(browser.picture)), browser.rect.size());
    // Pressed and state pictures share their button's size.
    const std::pair<const char*, const char*> pairs[] = {{"RECORD", "RECORD_ON"},
                                                         {"RECORD", "STOP"},
                                                         {"RECORD", "STOP_ON"},
                                                         {"PLAY", "PLAY1_ON"},
                                                         {"PLAY", "PAUSE"},
                                                         {"PLAY", "PAUSE_ON"},
                                                         {"PLAY", "RESTART"},
                                                         {"PLAY", "BNCLICKED"},
                                                         {"VIEW", "VIEW_ON"},
                                                         {"STILL", "STILL_ON"},
                                                         {"HELP", "HELP_ON"},
                                                         {"SETTINGS", "SETTINGS_ON"},
                                                         {"EXIT", "EXIT_ON"},
                                                         {"MINIMIZE", "MINIMIZE_ON"},
                                                         {"GET_WINDOW", "GET_WINDOW_ON"},
                                                         {"SHOW_MARKERS", "SHOW_MARKERS_ON"}};
    // Each pressed or state picture must match its button's base size; the failure message names
    // the picture that differs.
    for (const auto& [normal, other] : pairs)
        EXPECT_EQ(PanelSkin::pictureSize(QString::fromLatin1(normal)),
                  PanelSkin::pictureSize(QString::fromLatin1(other)))
            << other;
}

// A ratio of 1.25 already maps to 2, so in these cases any ratio above 1 uses the 2x pictures.
TEST(PanelSkin, ScaleFollowsTheDevicePixelRatio) {
    EXPECT_EQ(PanelSkin::scaleFor(1.0), 1);
    EXPECT_EQ(PanelSkin::scaleFor(1.25), 2);
    EXPECT_EQ(PanelSkin::scaleFor(2.0), 2);
    PanelSkin skin;
    ASSERT_TRUE(skin.load(2.0));
    const QPixmap base = skin.picture(QStringLiteral("BASE"));
    // A pixmap loaded at ratio 2 carries that ratio, so its logical size still equals the panel's
    // size.
    EXPECT_EQ(base.devicePixelRatio(), 2.0);
    EXPECT_EQ(base.deviceIndependentSize().toSize(), QSize(kPanelWidth, kPanelHeight));
}
