// The graph toolkit's rules, on a test category of fake entries.
#include "platform/core/messagebox.h"
#include "platform/media/devenum.h"
#include "platform/media/elementproperties.h"
#include "platform/media/filterregistry.h"
#include "recorder/core/trace.h"
#include "recorder/engine/graphtoolkit.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QStringList>

using namespace platform::media;
using namespace recorder;

namespace {

// Every test registers its fake entries under this category, so the toolkit calls under test list
// only those entries.
const Guid kTestCategory = Guid::parse("{0BADF00D-0000-4000-8000-000000000001}");

// A filter with named pins and nothing behind them.
FilterPtr fakeFilter(const QString& name, const QStringList& inputs, const QStringList& outputs) {
    // Pins are added inputs first, each list in the order given. The tests that compare pin-name
    // lists depend on that order.
    FilterPtr f = Filter::create(name);
    for (const auto& p : inputs)
        f->addPin(p, PinDirection::Input, {});
    for (const auto& p : outputs)
        f->addPin(p, PinDirection::Output, {});
    return f;
}

// A filter that refuses to join graphs.
class RefusingFilter : public Filter {
public:
    // The wrapped bin gives the filter an element without any pins.
    RefusingFilter(const QString& name, HRESULT code)
        : Filter(name, ElementRef::adopt(gst_bin_new(nullptr))), code_(code) {}
    HRESULT JoinFilterGraph(FilterGraph* g, const QString& n) override {
        // Joining a real graph returns the stored code. A null graph means leaving a graph, which
        // goes to the base class so that removal still works.
        return g ? code_ : Filter::JoinFilterGraph(g, n);
    }

private:
    // The result handed back for every attempt to join a graph. S_OK would make the filter behave
    // like a plain one.
    HRESULT code_;
};

// A filter whose pin enumeration fails.
class MutePinsFilter : public Filter {
public:
    MutePinsFilter() : Filter("Mute", ElementRef::adopt(gst_bin_new(nullptr))) {}
    // Fails without touching the vector. This drives the toolkit's "CANNOT ENUMERATE PINS" path.
    HRESULT EnumPins(std::vector<PinPtr>&) const override { return E_FAIL; }
};

// One entry of the test category.
struct Entry {
    QString name;
    bool bindFails = false;    // BindToObject fails
    bool storageFails = false; // BindToStorage fails
};

// Stands for one entry of the test category. It reads like a real entry and binds through the
// factory given by the fixture.
class TestMoniker : public Moniker {
public:
    TestMoniker(Entry e, int index, std::function<FilterPtr(const Entry&, int)> make)
        : e_(std::move(e)), index_(index), make_(std::move(make)) {}
    HRESULT BindToStorage(PropertyBagPtr& bag) const override {
        // An unreadable entry fails before any property bag is made, so the toolkit never sees its
        // name.
        if (e_.storageFails)
            return E_FAIL;
        // The bag holds only FriendlyName, which is the one value the lookups read.
        SimpleMoniker m({{"FriendlyName", e_.name}}, {});
        return m.BindToStorage(bag);
    }
    HRESULT BindToObject(FilterPtr& f) const override {
        if (e_.bindFails)
            return E_FAIL;
        f = make_(e_, index_);
        // A factory that returns null counts as a failed binding.
        return f ? S_OK : E_FAIL;
    }

private:
    Entry e_;
    // The entry's position in the category list. It is passed to the factory so that the bound
    // filter can tell which entry won.
    int index_;
    std::function<FilterPtr(const Entry&, int)> make_;
};

// Every bound filter is named "<name>#<entry index>" so tests see which
// entry won.
FilterPtr taggedFilter(const Entry& e, int index) {
    // For example, the entry "Codec" at index 2 gives the filter "Codec#2", with one input pin
    // "In" and one output pin "Out".
    return fakeFilter(QStringLiteral("%1#%2").arg(e.name).arg(index), {"In"}, {"Out"});
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every lookup goes through the registry, so a registry that is not ready aborts the test
        // before any case runs.
        ASSERT_TRUE(FilterRegistry::instance().ready());
        // Each trace line is appended in order, so tests can compare whole trace sequences or just
        // the last line.
        setDebugTraceSink([this](const QString& line) { traces << line; });
    }
    void TearDown() override {
        // The sink is cleared first, so no trace reaches the list of a fixture that is being torn
        // down.
        setDebugTraceSink(nullptr);
        if (provider)
            removeCategoryProvider(provider);
    }
    void useCategory(std::vector<Entry> entries,
                     std::function<FilterPtr(const Entry&, int)> make = taggedFilter) {
        // Only one provider serves the test category at a time. A second call to useCategory
        // replaces the entries of the first.
        if (provider)
            removeCategoryProvider(provider);
        // The entries and the factory are captured by value, so the provider outlives this call.
        // Each listing of the category builds fresh monikers, numbered from 0.
        provider = addCategoryProvider(kTestCategory, [entries, make] {
            std::vector<MonikerPtr> list;
            for (std::size_t i = 0; i < entries.size(); ++i)
                list.push_back(
                    std::make_shared<TestMoniker>(entries[i], static_cast<int>(i), make));
            return list;
        });
    }
    // Copies the first `count` names of a toolkit list. The caller passes the count that the
    // toolkit itself reported.
    static QStringList names(const NameList& list, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << list[i];
        return out;
    }

    QStringList traces;
    // 0 means that no provider is registered, so TearDown has nothing to remove.
    int provider = 0;
};

// For example, numbered("In", 3) gives "In 0", "In 1", "In 2".
QStringList numbered(const QString& stem, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1 %2").arg(stem).arg(i);
    return out;
}

// ---- Category lookups by friendly name ----

struct LookupCase {
    const char* label;
    std::vector<Entry> entries;
    QString wanted;
    // The label becomes the test-name suffix and is also how the case prints.
    int expectedEntry; // -1: nothing found
};

// How a case shows in test output.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.label;
}

class FriendlyNameLookup : public ToolkitTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FriendlyNameLookup, PicksTheRightEntry) {
    const LookupCase& c = GetParam();
    useCategory(c.entries);
    FilterPtr f = FindFilterByFriendlyName(kTestCategory, c.wanted);
    if (c.expectedEntry < 0) {
        EXPECT_EQ(f, nullptr);
    } else {
        ASSERT_NE(f, nullptr);
        // The bound filter's name ends in "#index", which proves which entry won, not just that a
        // name matched.
        EXPECT_EQ(f->friendlyName(), QStringLiteral("%1#%2").arg(c.wanted).arg(c.expectedEntry));
    }
}

// A readable entry that binds, named "Video Renderer".
const Entry VR{"Video Renderer"};
// For "Video Renderer" the second bound match wins. {VR, VR} gives 1, and in {A, VR, B, VR, VR}
// the matches at 1 and 3 give 3, not the last match at 4. A match whose binding fails is not
// counted, so matches at 1 and 2 give 2. For other names the last bound match wins, and a later
// match that fails or cannot be read keeps the earlier one. Names compare case-sensitively, and an
// empty category finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, FriendlyNameLookup,
    ::testing::Values(
        LookupCase{"RendererTwoEntriesTakesSecond", {VR, VR}, "Video Renderer", 1},
        LookupCase{"RendererOneEntry", {VR}, "Video Renderer", 0},
        LookupCase{"RendererStopsAtSecondOfThree", {{"A"}, VR, {"B"}, VR, VR}, "Video Renderer", 3},
        LookupCase{"RendererFailedBindingDoesNotCount",
                   {{"Video Renderer", true}, VR, VR},
                   "Video Renderer",
                   2},
        LookupCase{"OtherNameLaterEntryWins", {{"Codec"}, {"Other"}, {"Codec"}}, "Codec", 2},
        LookupCase{"LaterEntryFailingKeepsEarlier", {{"Codec"}, {"Codec", true}}, "Codec", 0},
        LookupCase{"UnreadableEntrySkipped", {{"Codec"}, {"Codec", false, true}}, "Codec", 0},
        LookupCase{"NameIsCaseSensitive", {{"codec"}}, "Codec", -1},
        LookupCase{"EmptyCategory", {}, "Codec", -1}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(ToolkitTest, LookupByNameEmptiesTheCategoryList) {
    useCategory({{"A"}, {"B"}});
    // The count starts at 2, so the drop to 0 below can only come from the lookup.
    EXPECT_EQ(ListCategoryFilters(kTestCategory), S_OK);
    EXPECT_EQ(CategoryFilterCount, 2);
    FindFilterByFriendlyName(kTestCategory, "A");
    // The lookup by name resets the shared category list that ListCategoryFilters filled.
    EXPECT_EQ(CategoryFilterCount, 0);
}

TEST_F(ToolkitTest, CategoryListStopsAtTenAndTracesEachName) {
    std::vector<Entry> entries;
    for (const auto& n : numbered("Entry", 12))
        entries.push_back({n});
    // The unreadable entry sits at position 1. It is skipped without using up a number, so "Entry
    // 1" is still traced as number 1.
    entries.insert(entries.begin() + 1, Entry{"Unreadable", false, true});
    useCategory(entries);
    ListCategoryFilters(kTestCategory);
    // Twelve readable entries are capped at ten names. The summary trace "Filters=10" comes last.
    EXPECT_EQ(CategoryFilterCount, 10);
    EXPECT_EQ(names(CategoryFilterNames, 10), numbered("Entry", 10));
    EXPECT_TRUE(traces.contains("\r\n0. Entry 0"));
    EXPECT_TRUE(traces.contains("\r\n9. Entry 9"));
    EXPECT_FALSE(traces.contains("\r\n10. Entry 10"));
    EXPECT_EQ(traces.last(), "\r\n\r\nFilters=10");
}

TEST_F(ToolkitTest, AudioInputSearchTakesFirstMatchWithEveryStepTraced) {
    // The first "Line" at index 1 wins here, unlike the friendly-name lookup, which takes a second
    // match.
    useCategory({{"Mic"}, {"Line"}, {"Line"}});
    FilterPtr f = FindAudioInputFilterByCLSID(kTestCategory, "Line");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->friendlyName(), "Line#1");
    const QString exit =
        QStringLiteral("\r\n\r\nEXIT FindAudioInputFilterByCLSID pFilter=0x%1 name=Line")
            .arg(QString::number(reinterpret_cast<quintptr>(f.get()), 16));
    // Each entry is read and its string freed before it is compared. "Mic" is traced as NOT FOUND
    // and released, "Line" is bound and FOUND, and the search stops, so the third entry is never
    // read. The exit line carries the filter pointer in hex.
    const QStringList expected = {"\r\n\r\nENTER FindAudioInputFilterByCLSID name=Line",
                                  "CoCreateInstance",
                                  "pSysDevEnum",
                                  "BindToStorage",
                                  "Read FriendlyName",
                                  "SysFreeString",
                                  "\r\nNOT FOUND Mic Line",
                                  "SAFE_RELEASE",
                                  "pMoniker->Release",
                                  "BindToStorage",
                                  "Read FriendlyName",
                                  "SysFreeString",
                                  "pMoniker->BindToObject",
                                  "\r\nFOUND Line",
                                  "\r\nFOUND=1 pMoniker->Release",
                                  "pSysDevEnum->Release",
                                  exit};
    EXPECT_EQ(traces, expected);
}

TEST_F(ToolkitTest, AudioInputSearchGoesOnAfterAFailedBinding) {
    // The first "Line" fails to bind, is traced as NOT FOUND, and the search moves on to index 1.
    useCategory({{"Line", true}, {"Line"}});
    FilterPtr f = FindAudioInputFilterByCLSID(kTestCategory, "Line");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->friendlyName(), "Line#1");
    EXPECT_TRUE(traces.contains("\r\nNOT FOUND Line Line"));
}

// ---- Adding filters by name ----

struct AddCase {
    const char* label;
    QString name;
    HRESULT refusal;       // S_OK: the graph takes it
    // With this flag set, the one shared filter is added twice, so the second addition is refused
    // by the graph itself rather than by the filter.
    bool sameInstance;     // every binding gives the one filter (added twice)
    QString expectedTrace; // last trace line
};

class AddByName : public ToolkitTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddByName, ReturnsTheFilterAndTracesTheOutcome) {
    const AddCase& c = GetParam();
    // Built for every case, but handed out only when sameInstance is set.
    FilterPtr shared = fakeFilter(c.name, {"In"}, {});
    useCategory({{c.name}}, [&](const Entry& e, int) -> FilterPtr {
        if (c.sameInstance)
            return shared;
        if (c.refusal != S_OK)
            return std::make_shared<RefusingFilter>(e.name, c.refusal);
        return fakeFilter(e.name, {"In"}, {});
    });
    FilterGraph graph;
    if (c.sameInstance) {
        // The first addition must succeed so that the second one meets the duplicate.
        ASSERT_NE(AddFilterByName(&graph, kTestCategory, c.name), nullptr);
    }
    FilterPtr f = AddFilterByName(&graph, kTestCategory, c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(traces.last(), c.expectedTrace);
    // The line before the outcome reports the found filter, with its pointer in hex, whether or
    // not the graph accepted it.
    EXPECT_EQ(traces.at(traces.size() - 2),
              QStringLiteral("\r\n\r\nFOUND %1. filter=0x%2")
                  .arg(c.name, QString::number(reinterpret_cast<quintptr>(f.get()), 16)));
}

// Outcomes trace hr in hex. S_OK prints as "0x0". Re-adding the same filter gives 0x8004022d, the
// code the error table below names VFW_E_DUPLICATE_NAME.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AddByName,
    ::testing::Values(AddCase{"Accepted", "Tee", S_OK, false, "\r\nAdd Tee filter OK.  hr=0x0"},
                      AddCase{"CertificationFailure", "Writer", VFW_E_CERTIFICATION_FAILURE, false,
                              "\r\nFailed to add Writer filter to graph!  hr=0x80040295"},
                      AddCase{"AlreadyInTheGraph", "Mux", S_OK, true,
                              "\r\nFailed to add Mux filter to graph!  hr=0x8004022d"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(ToolkitTest, AddByNameOfAMissingFilterTracesAndReturnsNothing) {
    useCategory({{"Present"}});
    FilterGraph graph;
    EXPECT_EQ(AddFilterByName(&graph, kTestCategory, "Absent"), nullptr);
    // A name with no entry never reaches the graph. The function returns null and traces the
    // failure.
    EXPECT_EQ(traces.last(), "\r\nFailed to find Absent filter");
}

TEST_F(ToolkitTest, MainGraphAdditionAlsoTracesTheDecimalHandle) {
    useCategory({{"Tee"}});
    FilterGraph main;
    // Only a graph with this name gets the extra trace that prints the filter pointer in decimal.
    main.setName(QStringLiteral("m_pGB"));
    FilterPtr f = AddFilterByName(&main, kTestCategory, "Tee");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(traces.contains(
        QStringLiteral("filter=%1 wName=Tee").arg(reinterpret_cast<quintptr>(f.get()))));
}

TEST_F(ToolkitTest, SecondAdditionUnderTheSameNameIsRenamed) {
    FilterGraph graph;
    FilterPtr a = fakeFilter("Mux", {"Input0"}, {}), b = fakeFilter("Mux", {"Input0"}, {});
    EXPECT_EQ(graph.AddFilter(a, "Mux"), S_OK);
    // A second filter under a name already taken is still added, with a success code and a
    // numbered name: "Mux" becomes "Mux 0001".
    EXPECT_EQ(graph.AddFilter(b, "Mux"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(b->graphName(), "Mux 0001");
}

TEST(AddFilterErrorNameTest, NamesTheTableCodesOnly) {
    // Texts are compared exactly, including the trailing blank after the certification-failure
    // name. Codes outside the table, here 0x80004002 and 0, give an empty string.
    const std::pair<std::uint32_t, const char*> table[] = {
        {0x8004022D, "VFW_E_DUPLICATE_NAME"},
        {0x80004003, "E_POINTER"},
        {0x80040295, "VFW_E_CERTIFICATION_FAILURE "},
        {0x8007000E, "E_OUTOFMEMORY"},
        {0x80004005, "E_FAIL"},
        {0x80004002, ""},
        {0x00000000, ""},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(AddFilterErrorName(static_cast<HRESULT>(code)), QString(text))
            << std::hex << code;
}

// ---- Pins ----

struct PinCountCase {
    int inputs, outputs;
    // The expected results of the two enumerations: S_OK once a list reaches ten pins, S_FALSE
    // below that.
    HRESULT inputStatus, outputStatus;
};

class PinLists : public ToolkitTest, public ::testing::WithParamInterface<PinCountCase> {};

TEST_P(PinLists, HoldAtMostTenNamesInOrder) {
    const auto& c = GetParam();
    FilterPtr f = fakeFilter("F", numbered("In", c.inputs), numbered("Out", c.outputs));
    EXPECT_EQ(EnumInputPins(f, PinDirection::Input), c.inputStatus);
    // The count caps at ten. For example, 12 inputs give a count of 10 and the names "In 0" to "In
    // 9".
    EXPECT_EQ(InputPinCount, std::min(c.inputs, 10));
    EXPECT_EQ(names(InputPinNames, InputPinCount), numbered("In", std::min(c.inputs, 10)));
    EXPECT_EQ(EnumOutputPins(f, PinDirection::Output), c.outputStatus);
    EXPECT_EQ(OutputPinCount, std::min(c.outputs, 10));
    EXPECT_EQ(names(OutputPinNames, OutputPinCount), numbered("Out", std::min(c.outputs, 10)));
}

// The cases 0 and 3 inputs, and 0 and 1 outputs, give S_FALSE. Exactly 10, or 11 to 12, give S_OK,
// so the status shows whether the cap was reached.
INSTANTIATE_TEST_SUITE_P(Counts, PinLists,
                         ::testing::Values(PinCountCase{0, 0, S_FALSE, S_FALSE},
                                           PinCountCase{3, 1, S_FALSE, S_FALSE},
                                           PinCountCase{12, 11, S_OK, S_OK},
                                           PinCountCase{10, 10, S_OK, S_OK}));

TEST_F(ToolkitTest, PinListTraces) {
    FilterPtr f = fakeFilter("F", {"A", "B"}, {"X"});
    EnumInputPins(f, PinDirection::Input);
    EnumOutputPins(f, PinDirection::Output);
    // The trace lines are compared exactly, headers included. Input names are traced with their
    // index, output names as "OutPin = ".
    const QStringList expected = {"\r\n\r\nEnum Input Pins", "\r\ninpPinName[0] A",
                                  "\r\ninpPinName[1] B", "\r\n\r\nEnum Ouput Pins",
                                  "\r\nOutPin = X"};
    EXPECT_EQ(traces, expected);
}

TEST_F(ToolkitTest, PinListsOfMissingOrMuteFilters) {
    FilterPtr mute = std::make_shared<MutePinsFilter>();
    EXPECT_EQ(EnumInputPins(nullptr, PinDirection::Input), E_NOINTERFACE);
    // A null filter makes the input enumeration trace an error line after its header.
    EXPECT_EQ(traces, QStringList({"\r\n\r\nEnum Input Pins", "\r\nERROR pFilter=0"}));
    traces.clear();
    EXPECT_EQ(EnumOutputPins(nullptr, PinDirection::Output), E_NOINTERFACE);
    // The output enumeration of a null filter traces only its header, yet returns the same
    // E_NOINTERFACE.
    EXPECT_EQ(traces, QStringList({"\r\n\r\nEnum Ouput Pins"}));
    traces.clear();
    EXPECT_EQ(EnumInputPins(mute, PinDirection::Input), E_FAIL);
    EXPECT_EQ(traces.last(), "\r\nCANNOT ENUMERATE PINS");
    // A failed enumeration leaves no stale count from earlier calls.
    EXPECT_EQ(InputPinCount, 0);
    unsigned long count = 99;
    EXPECT_EQ(CountTotalPins(nullptr, &count), E_POINTER);
    EXPECT_EQ(traces.last(), "\r\nIn CountTotalPins hr = E_POINTER");
}

TEST_F(ToolkitTest, CountTotalPinsCountsBothDirections) {
    unsigned long count = 0;
    EXPECT_EQ(CountTotalPins(fakeFilter("F", {"A", "B"}, {"X"}), &count), S_OK);
    EXPECT_EQ(count, 3u);
    // Each pin traces the running total in hex, inputs and outputs together: 1, 2, then 3.
    EXPECT_EQ(traces, QStringList({"\r\npulPins=0x1", "\r\npulPins=0x2", "\r\npulPins=0x3"}));
}

struct GetPinCase {
    const char* label;
    PinDirection dir;
    QString name;
    bool found;
};

class GetPinByName : public ToolkitTest, public ::testing::WithParamInterface<GetPinCase> {};

TEST_P(GetPinByName, MatchesExactNameAndDirection) {
    const auto& c = GetParam();
    // The blank inside "XForm In" and "XForm Out" shows that pin names are matched whole, not
    // split at blanks.
    FilterPtr f = fakeFilter("Enc", {"XForm In", "Input"}, {"XForm Out", "Output"});
    PinPtr pin = GetPin(f, c.dir, c.name);
    EXPECT_EQ(pin != nullptr, c.found);
    if (pin) {
        EXPECT_EQ(pin->name(), c.name);
        EXPECT_EQ(traces.last(), (c.dir == PinDirection::Input ? "\r\nFOUND INPUT PIN "
                                                               : "\r\nFOUND OUTPUT PIN ") +
                                     c.name);
    }
    // The header is traced whether or not a pin is found.
    EXPECT_EQ(traces.first(), "\r\n\r\nGet Pin " + c.name);
}

// Matching is exact in name, case and direction. "input", "Input " and "Input" asked as an output
// pin all miss.
INSTANTIATE_TEST_SUITE_P(
    Names, GetPinByName,
    ::testing::Values(GetPinCase{"Input", PinDirection::Input, "Input", true},
                      GetPinCase{"OutputWithBlank", PinDirection::Output, "XForm Out", true},
                      GetPinCase{"CaseDiffers", PinDirection::Input, "input", false},
                      GetPinCase{"WrongDirection", PinDirection::Output, "Input", false},
                      GetPinCase{"TrailingBlank", PinDirection::Input, "Input ", false}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(ToolkitTest, DumpFilterPinsFillsBothListsAndTheCounter) {
    // One call fills the total, both name lists and both counts, which the checks below read back.
    EXPECT_TRUE(SUCCEEDED(DumpFilterPins(fakeFilter("Src", {"Mic", "Line"}, {"Capture"}))));
    EXPECT_EQ(TotalPinCount, 3u);
    EXPECT_EQ(InputPinCount, 2);
    EXPECT_EQ(OutputPinCount, 1);
    EXPECT_EQ(OutputPinNames[0], "Capture");
    traces.clear();
    // A null filter fails, and the failure is traced as "TOTAL PINS NOT FOUND".
    EXPECT_TRUE(FAILED(DumpFilterPins(nullptr)));
    EXPECT_TRUE(traces.contains("\r\nTOTAL PINS NOT FOUND"));
}

// ---- Property pages ----

TEST_F(ToolkitTest, FilterWithoutPagesShowsNothing) {
    FilterPtr f = fakeFilter("Plain", {"In"}, {});
    // Without pages, ShowFilterPropertyPage refuses with E_NOINTERFACE, as it does for a null
    // filter. OpenFilterPropertyPage still returns S_OK and only traces that there is no page.
    EXPECT_FALSE(HasPropertyPages(f));
    EXPECT_EQ(ShowFilterPropertyPage(f, 0), E_NOINTERFACE);
    EXPECT_EQ(ShowFilterPropertyPage(nullptr, 0), E_NOINTERFACE);
    EXPECT_EQ(OpenFilterPropertyPage(f), S_OK);
    EXPECT_EQ(traces.last(), "\r\nNO PROPERTY PAGE");
}

TEST_F(ToolkitTest, FilterWithPagesOpensTheEditor) {
    FilterPtr f = Filter::create("Level");
    GstElement* volume = f->addElement(makeElement("volume"));
    // A null result means no volume element could be made, so there is nothing to give pages to.
    ASSERT_NE(volume, nullptr);
    f->addInterface(std::make_unique<ElementPropertyPages>(volume));
    // The scripted "ok" answers the message box, so no dialog waits for a user.
    qputenv("PELLORA_MSGBOX_SCRIPT", "ok");
    platform::reloadMessageBoxScript();
    EXPECT_TRUE(HasPropertyPages(f));
    EXPECT_EQ(OpenFilterPropertyPage(f), S_OK);
    EXPECT_TRUE(traces.contains("\r\nPROPERTY PAGE OK"));
    // The variable is cleared and the script reloaded, so later tests do not get the scripted
    // answer.
    qunsetenv("PELLORA_MSGBOX_SCRIPT");
    platform::reloadMessageBoxScript();
}

} // namespace
