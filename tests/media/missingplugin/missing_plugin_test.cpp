// A GStreamer plugin that is not installed: the filters it backs are left
// out of the registry with one line each, lookups for them fail the way the
// engine reports ("Cannot install %s filter"), and everything else works.
// The program starts GStreamer itself, on a plugin set without libav.
#include "platform/media/categories.h"
#include "platform/media/filtergraph.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "recorder/core/trace.h"
#include "recorder/engine/graphtoolkit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform::media;

namespace {

struct Lookup {
    Guid category;
    const char* name;
    bool available;
};

TEST(MissingPlugin, FiltersItBacksAreNotFound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plugins = dir.filePath("plugins");
    QDir().mkpath(plugins);
    for (const QFileInfo& f : QDir(PELLORA_GST_PLUGINS_DIR).entryInfoList({"*.so"}, QDir::Files))
        if (f.fileName() != "libgstlibav.so")
            QFile::link(f.absoluteFilePath(), plugins + "/" + f.fileName());
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", plugins.toUtf8());
    qputenv("GST_REGISTRY_1_0", dir.filePath("registry.bin").toUtf8());
    qunsetenv("GST_PLUGIN_PATH_1_0");
    qunsetenv("GST_PLUGIN_PATH");

    QStringList traces;
    recorder::setDebugTraceSink([&](const QString& line) { traces << line; });
    FilterRegistry& registry = FilterRegistry::instance();
    ASSERT_TRUE(registry.ready());
    // One line per filter left out, naming the missing elements; all of them
    // here come from the libav plugin.
    const QStringList refused = registry.refused();
    ASSERT_FALSE(refused.isEmpty());
    const QLatin1String missing("missing GStreamer element ");
    for (const auto& line : refused) {
        const qsizetype at = line.indexOf(missing);
        ASSERT_GE(at, 0) << line.toStdString();
        const QStringList elements = line.mid(at + missing.size()).split(", ");
        for (const QString& element : elements)
            EXPECT_TRUE(element.startsWith("avenc_") || element.startsWith("avmux_"))
                << line.toStdString();
    }
    EXPECT_EQ(refused.filter("avmux_asf").size(), 1) << "the Windows Media writer's muxer";
    EXPECT_EQ(refused.filter("\"MainConcept Layer II Audio Encoder\"").size(), 1);
    EXPECT_EQ(refused.filter("avenc_mp2").size(), 1);

    FilterGraph graph;
    const Lookup lookups[] = {
        {CLSID_LegacyAmFilterCategory, "MainConcept Layer II Audio Encoder", false},
        {CLSID_VideoCompressorCategory, "Microsoft MPEG-4 Video Codec V3", false},
        {CLSID_LegacyAmFilterCategory, "MainConcept MPEG-2 Video Encoder", true},
        {CLSID_LegacyAmFilterCategory, "AVI Mux", true},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.name);
        FilterPtr f = recorder::AddFilterByName(&graph, l.category, l.name);
        EXPECT_EQ(f != nullptr, l.available);
        if (!l.available) {
            EXPECT_EQ(traces.last(), QStringLiteral("\r\nFailed to find %1 filter").arg(l.name));
        }
    }

    // The DVD muxer comes from the same plugin: that mode cannot be set, and
    // the multiplexer goes on writing program streams.
    FilterPtr mux =
        registry.createByName(CLSID_LegacyAmFilterCategory, "MainConcept MPEG Multiplexer");
    ASSERT_NE(mux, nullptr);
    auto params = mux->query<ParameterSet>();
    const Guid mode = Guid::parse("{6E7564E3-05FA-417A-AA8E-50E474537EC3}");
    ASSERT_EQ(params->SetValue(mode, {VarType::I4, 7}), S_OK);
    EXPECT_TRUE(FAILED(params->CommitChanges()));
    recorder::setDebugTraceSink(nullptr);
}

} // namespace
