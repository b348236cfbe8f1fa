// Twenty build/run/stop/teardown cycles of the MPEG-2 recording graph leave
// no GStreamer object behind (GStreamer's leak tracer counts live objects).
// The program starts GStreamer itself, after turning the tracer on.
#include "mediagraphs.h"

#include "platform/media/filtergraph.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

using namespace platform::media;
using namespace mediatest;

namespace {

GstTracer* leakTracer() {
    GstTracer* found = nullptr;
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* l = tracers; l; l = l->next)
        if (g_strcmp0(G_OBJECT_TYPE_NAME(l->data), "GstLeaksTracer") == 0)
            found = GST_TRACER(l->data);
    g_list_free_full(tracers, gst_object_unref);
    return found; // the tracing framework keeps it alive
}

// Objects made since the last checkpoint and still alive, by type name.
QMap<QString, int> madeAndKept(GstTracer* tracer) {
    GstStructure* info = nullptr;
    g_signal_emit_by_name(tracer, "activity-get-checkpoint", &info);
    QMap<QString, int> kept;
    if (!info)
        return kept;
    QMap<QString, QString> alive; // address -> type
    auto walk = [&](const char* field, bool created) {
        const GValue* list = gst_structure_get_value(info, field);
        for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
            const GstStructure* e = gst_value_get_structure(gst_value_list_get_value(list, i));
            const QString type = QString::fromUtf8(gst_structure_get_string(e, "type-name"));
            const QString address = QString::fromUtf8(gst_structure_get_string(e, "address"));
            if (created)
                alive[address] = type;
            else
                alive.remove(address);
        }
    };
    walk("objects-created-list", true);
    walk("objects-removed-list", false);
    gst_structure_free(info);
    for (const auto& type : alive)
        kept[type]++;
    return kept;
}

TEST(GraphCycles, TwentyCyclesLeaveNoGStreamerObjects) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the test desktop (scripts/with-desktop)";
    // Before GStreamer starts (it starts with the first graph).
    qputenv("GST_TRACERS", "leaks(stack-traces-flags=none)");
    const QRect area(0, 0, 160, 120);
    MovingPicture picture(area);
    ASSERT_TRUE(picture.waitUntilShown());
    QTemporaryDir dir;
    auto cycle = [&](int n) {
        FilterGraph graph;
        ASSERT_EQ(buildRecordingGraph(graph, Format::Mpeg2,
                                      dir.filePath(QStringLiteral("c%1.mpg").arg(n)), area),
                  QString());
        ASSERT_EQ(graph.Run(), S_OK);
        pump(250);
        ASSERT_EQ(graph.Stop(), S_OK);
    };
    // The first cycles fill caches that live as long as the process.
    cycle(-2);
    cycle(-1);
    pump(200);
    GstTracer* tracer = leakTracer();
    ASSERT_NE(tracer, nullptr) << "the leak tracer is not active";
    g_signal_emit_by_name(tracer, "activity-start-tracking");
    for (int i = 0; i < 20; ++i)
        cycle(i);
    pump(200);
    const QMap<QString, int> kept = madeAndKept(tracer);
    g_signal_emit_by_name(tracer, "activity-stop-tracking");
    QStringList leaked;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        leaked << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    EXPECT_TRUE(leaked.isEmpty()) << leaked.join(", ").toStdString();
}

} // namespace
