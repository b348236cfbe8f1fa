// The filter layer itself, without a display: the table's filters exist with
// their pins exactly, parameter sets reach real element settings, graphs
// refuse bad joins, and Stop is harmless on a graph that never ran.
#include "platform/media/categories.h"
#include "platform/media/filtergraph.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace platform::media;

namespace {

// Keeps the pins facing DIR in the order EnumPins reports them; QStringList equality is
// order-sensitive, so comparing with the table also checks pin order.
QStringList pinNames(const FilterPtr& f, PinDirection dir) {
    std::vector<PinPtr> pins;
    f->EnumPins(pins);
    QStringList out;
    for (auto& p : pins)
        if (p->direction() == dir)
            out << p->name();
    return out;
}

// The first child element made by `factory` inside a filter's bin.
GstElement* child(const FilterPtr& f, const char* factory) {
    GstElement* found = nullptr;
    // The recursive iterator also descends into nested bins, so an element inside a sub-bin of the
    // filter is found too.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(f->bin()));
    GValue item = G_VALUE_INIT;
    // The loop ends at the first match or at any iterator result other than OK, so a resync or
    // error ends the search with null rather than restarting it.
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* e = GST_ELEMENT(g_value_get_object(&item));
        // An element built without a factory gives null here and is skipped.
        GstElementFactory* ef = gst_element_get_factory(e);
        if (ef && g_strcmp0(GST_OBJECT_NAME(ef), factory) == 0)
            found = e;
        // Resetting drops the reference the iterator put in the GValue, so the returned pointer is
        // borrowed and stays valid only while the filter's bin holds the element.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

TEST(FilterTable, EveryFilterIsAvailableWithItsPins) {
    FilterRegistry& reg = FilterRegistry::instance();
    ASSERT_TRUE(reg.ready());
    // A non-empty refused list would mean the registry left some filter out; its lines are printed
    // on failure.
    EXPECT_TRUE(reg.refused().isEmpty()) << reg.refused().join("\n").toStdString();
    for (const auto& d : builtInFilters()) {
        SCOPED_TRACE(d.friendlyName.toStdString());
        // Entries without a class id are found by category and friendly name, the rest by class
        // id; either way the filter must report the table's name and exact pin lists.
        FilterPtr f = d.clsid.isNull() ? reg.createByName(d.category, d.friendlyName)
                                       : reg.createByClass(d.clsid);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->friendlyName(), d.friendlyName);
        EXPECT_EQ(pinNames(f, PinDirection::Input), d.inputs);
        EXPECT_EQ(pinNames(f, PinDirection::Output), d.outputs);
    }
}

TEST(FilterTable, VideoCompressorsIncludeTheMpeg4V3CodecAndNoBrokenOnes) {
    FilterRegistry& reg = FilterRegistry::instance();
    QStringList names;
    DeviceEnumerator devEnum;
    std::vector<MonikerPtr> monikers;
    // The codec has to be listed through the device enumerator as well, by the FriendlyName read
    // from each moniker's property bag, not only reachable by name.
    ASSERT_EQ(devEnum.CreateClassEnumerator(CLSID_VideoCompressorCategory, monikers), S_OK);
    for (auto& m : monikers) {
        PropertyBagPtr bag;
        QString n;
        ASSERT_EQ(m->BindToStorage(bag), S_OK);
        ASSERT_EQ(bag->Read("FriendlyName", n), S_OK);
        names << n;
    }
    EXPECT_TRUE(names.contains("Microsoft MPEG-4 Video Codec V3"));
    FilterPtr codec =
        reg.createByName(CLSID_VideoCompressorCategory, "Microsoft MPEG-4 Video Codec V3");
    ASSERT_NE(codec, nullptr);
    EXPECT_NE(child(codec, "avenc_msmpeg4"), nullptr);
    // Codec state round trip: a changed setting survives GetState/SetState.
    auto dialogs = codec->query<CompressDialogs>();
    ASSERT_NE(dialogs, nullptr);
    // The bitrate is written on the element itself, not through the codec's interfaces, so the
    // round trip only passes if GetState reads the element's live setting.
    g_object_set(child(codec, "avenc_msmpeg4"), "bitrate", 1234000, nullptr);
    QByteArray state;
    ASSERT_EQ(dialogs->GetState(state), S_OK);
    // A second, separate instance shows the state carries over to another filter rather than
    // staying in the first.
    FilterPtr other =
        reg.createByName(CLSID_VideoCompressorCategory, "Microsoft MPEG-4 Video Codec V3");
    ASSERT_EQ(other->query<CompressDialogs>()->SetState(state), S_OK);
    glong bitrate = 0;
    g_object_get(child(other, "avenc_msmpeg4"), "bitrate", &bitrate, nullptr);
    EXPECT_EQ(bitrate, 1234000);
}

// One parameter write and the element setting it must reach.
struct ParamCase {
    const char* label;
    const char* filter;
    const char* parameter;
    std::int32_t value;
    // factory picks the element inside the filter's bin that child() returns; property is read
    // from it after the commit and compared with expected.
    const char* factory;
    const char* property;
    gint64 expected;
};

// How a case shows in test output.
void PrintTo(const ParamCase& c, std::ostream* os) {
    *os << c.label;
}

class ParameterSets : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParameterSets, CommitReachesTheElement) {
    const ParamCase& c = GetParam();
    FilterPtr f = FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, c.filter);
    ASSERT_NE(f, nullptr);
    auto params = f->query<ParameterSet>();
    ASSERT_NE(params, nullptr);
    const Guid id = Guid::parse(c.parameter);
    Variant v;
    // Reading the current value first keeps the Variant's type, so only its value changes before
    // the write.
    ASSERT_EQ(params->GetValue(id, v), S_OK);
    v.value = c.value;
    ASSERT_EQ(params->SetValue(id, v), S_OK);
    ASSERT_EQ(params->CommitChanges(), S_OK);
    GstElement* e = child(f, c.factory);
    ASSERT_NE(e, nullptr);
    GValue value = G_VALUE_INIT;
    g_object_get_property(G_OBJECT(e), c.property, &value);
    // The property is read as int, int64 or boolean, whichever it holds, with false as 0 and true
    // as 1; any other type gives -1, which no case expects.
    gint64 got = G_VALUE_HOLDS_INT(&value)       ? g_value_get_int(&value)
                 : G_VALUE_HOLDS_INT64(&value)   ? g_value_get_int64(&value)
                 : G_VALUE_HOLDS_BOOLEAN(&value) ? g_value_get_boolean(&value)
                                                 : -1;
    g_value_unset(&value);
    EXPECT_EQ(got, c.expected);
}

constexpr const char* kEnc = "MainConcept MPEG-2 Video Encoder";
// Written and expected values need not match: DvdPalGop writes 3 and expects gop-size 12,
// Layer2Index192 writes 10 and expects a bitrate of 192000, SinkWritesAsDataComes writes 1 and
// expects sync 0.
INSTANTIATE_TEST_SUITE_P(
    Mapping, ParameterSets,
    ::testing::Values(
        ParamCase{"VideoBitRate", kEnc, "{BDD50372-38E2-4A26-BA15-482B70EE136C}", 6000000,
                  "pelloramp2venc", "bitrate", 6000000},
        ParamCase{"VideoMaxRate", kEnc, "{51EB9A74-B317-4FBB-832B-CA5C2DAA193F}", 7000000,
                  "pelloramp2venc", "max-bitrate", 7000000},
        ParamCase{"DvdPalGop", kEnc, "{56D56480-BD09-4F97-A59F-525086A8A70B}", 3, "pelloramp2venc",
                  "gop-size", 12},
        ParamCase{"MainProfile", kEnc, "{FDD66DC1-DB28-4DF9-ADE8-1FAD172FF045}", 4,
                  "pelloramp2venc", "profile", 4},
        ParamCase{"ClosedGop", kEnc, "{937DD7FB-8D25-4754-8B80-5B14E1F399E2}", 1, "pelloramp2venc",
                  "closed-gop", 1},
        ParamCase{"Layer2Index192", "MainConcept Layer II Audio Encoder",
                  "{43662001-6552-4F28-81C7-4227048B0A41}", 10, "avenc_mp2", "bitrate", 192000},
        ParamCase{"DvdMux", "MainConcept MPEG Multiplexer",
                  "{6E7564E3-05FA-417A-AA8E-50E474537EC3}", 7, "avmux_dvd", "preload", 500000},
        ParamCase{"SinkWritesAsDataComes", "MainConcept Sink Filter",
                  "{4CA841F8-9677-4D23-B0BC-D033BB96D8A4}", 1, "filesink", "sync", 0}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(ParameterSetsRefuse, UnknownParameterAndOutOfRangeIndex) {
    FilterPtr f = FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory,
                                                          "MainConcept Layer II Audio Encoder");
    auto params = f->query<ParameterSet>();
    Variant v{VarType::I4, 5};
    // An unknown parameter id is refused at once by SetValue.
    EXPECT_EQ(params->SetValue(Guid::parse("{00000000-0000-0000-0000-000000000001}"), v),
              E_INVALIDARG);
    // An index outside the Layer II table leaves the encoder's rate alone.
    const Guid index = Guid::parse("{43662001-6552-4F28-81C7-4227048B0A41}");
    v.value = 80;
    // SetValue accepts 80 without a range check; the refusal only comes from CommitChanges.
    ASSERT_EQ(params->SetValue(index, v), S_OK);
    EXPECT_EQ(params->CommitChanges(), E_INVALIDARG);
}

// Each test gets a fresh graph; make only looks filters up by friendly name in the legacy filter
// category.
class GraphWithoutDisplay : public ::testing::Test {
protected:
    FilterPtr make(const char* name) {
        return FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, name);
    }
    FilterGraph graph;
};

TEST_F(GraphWithoutDisplay, StopIsHarmlessBeforeRunAndTwice) {
    FilterPtr tee = make("MainConcept InfTee Filter");
    ASSERT_EQ(graph.AddFilter(tee, "MainConcept InfTee Filter"), S_OK);
    // The graph holds a filter but never ran, yet both calls return S_OK and the state ends as
    // Stopped.
    EXPECT_EQ(graph.Stop(), S_OK);
    EXPECT_EQ(graph.Stop(), S_OK);
    EXPECT_EQ(graph.GetState(), GraphState::Stopped);
}

TEST_F(GraphWithoutDisplay, DirectJoinsAreChecked) {
    FilterPtr screen =
        FilterRegistry::instance().createByName(CLSID_VideoInputDeviceCategory, "UScreenCapture");
    FilterPtr tee = make("MainConcept InfTee Filter");
    FilterPtr enc = make("MainConcept MPEG-2 Video Encoder");
    FilterPtr mux = make("MainConcept MPEG Multiplexer");
    FilterPtr outside = make("MainConcept Color Space Converter");
    // The colour converter is not added, so a join from its pin is refused as not in the graph.
    for (auto& f : {screen, tee, enc, mux})
        ASSERT_TRUE(SUCCEEDED(graph.AddFilter(f, f->friendlyName())));
    PinPtr teeOut = tee->findPin("Output1"), encIn = enc->findPin("Input");
    PinPtr encOut = enc->findPin("Output"), muxIn = mux->findPin("Input0");
    // ConnectDirect takes the output pin first and the input pin second.
    EXPECT_EQ(graph.ConnectDirect(encIn, teeOut), E_INVALIDARG); // wrong way round
    EXPECT_EQ(graph.ConnectDirect(outside->findPin("Video Out"), encIn), VFW_E_NOT_IN_GRAPH);
    ASSERT_EQ(graph.ConnectDirect(screen->findPin("Capture"), tee->findPin("Input")), S_OK);
    // After the capture join the tee's outputs carry raw video, which the multiplexer input
    // refuses; a refused join leaves the pin unconnected.
    EXPECT_EQ(graph.ConnectDirect(teeOut, muxIn), VFW_E_NO_ACCEPTABLE_TYPES); // raw into mux
    EXPECT_FALSE(teeOut->isConnected());
    EXPECT_EQ(graph.ConnectDirect(teeOut, encIn), S_OK);
    EXPECT_EQ(graph.ConnectDirect(encOut, muxIn), S_OK);
    // Output2 is free, but the encoder's single input already holds Output1.
    EXPECT_EQ(graph.ConnectDirect(tee->findPin("Output2"), encIn), VFW_E_ALREADY_CONNECTED);
    // Removing a filter breaks the joins on its pins, so the pins of its neighbours on both sides
    // read as unconnected.
    EXPECT_EQ(graph.RemoveFilter(enc), S_OK);
    EXPECT_FALSE(teeOut->isConnected());
    EXPECT_FALSE(muxIn->isConnected());
}

} // namespace
