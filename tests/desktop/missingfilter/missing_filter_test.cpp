// A recording whose encoder's plugin is not installed: the build says which
// filter it cannot install and stops; recordings that do not need it still work.

#include "recordingworld.h"

#include "recorder/core/settingsstore.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/recordinggraph.h"
#include "tests/support/mediaprobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// GStreamer sees every installed plugin but the one that holds avenc_mp2.
class WithoutLibav : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString plugins = dir_.filePath(QStringLiteral("plugins"));
        QDir().mkpath(plugins);
        const QFileInfoList all = QDir(QStringLiteral(PELLORA_GST_PLUGINS_DIR))
                                      .entryInfoList({QStringLiteral("*.so")}, QDir::Files);
        for (const QFileInfo& f : all)
            if (f.fileName() != QLatin1String("libgstlibav.so"))
                QFile::link(f.absoluteFilePath(), plugins + u'/' + f.fileName());
        qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", plugins.toUtf8());
        qputenv("GST_REGISTRY_1_0", dir_.filePath(QStringLiteral("registry.bin")).toUtf8());
        qunsetenv("GST_PLUGIN_PATH_1_0");
        qunsetenv("GST_PLUGIN_PATH");
    }

private:
    QTemporaryDir dir_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WithoutLibav);

} // namespace

using recorder::settingsStore;

TEST_F(RecordingWorld, MissingEncoderIsNamedAndNothingElseBreaks) {
    settings().Protocol = 0;
    settingsStore().saveSettings();
    EXPECT_EQ(start(settings().RecordingFolder + QStringLiteral("/none.mpg")), 0);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot install MPEG Audio Encoder filter")});
    engine.reset();

    // MPEG-2 video alone needs no libav plugin.
    world.clearShownMessages();
    settings().VideoOnly = 1;
    const QString file = record(QStringLiteral("video.mpg"), 4);
    ASSERT_FALSE(file.isEmpty()) << world.shownMessages().join(u'|').toStdString();
    const auto p = testsupport::probeFile(file);
    ASSERT_TRUE(p.video());
    EXPECT_EQ(p.video()->codec, QStringLiteral("mpeg2video"));
    EXPECT_TRUE(world.shownMessages().isEmpty());
}
