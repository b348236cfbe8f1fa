#pragma once
// A settings record in a temporary world: the file is written where the
// test can read it back, message boxes are answered from a script.

#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/region/screensetup.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

namespace settingstest {

class SettingsWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The saved file's value of a key ("Protocol: " ...); empty when absent.
    QString savedValue(const char* key) const;

    // One 1920 x 1080 monitor, or that one and a 1280 x 1024 one to its right.
    static recorder::ScreenSetup oneMonitor();
    static recorder::ScreenSetup twoMonitors();

    testsupport::TempWorld world;
    recorder::SettingsStore& store = recorder::settingsStore();
    recorder::Settings& s = recorder::settingsStore().record;
};

} // namespace settingstest
