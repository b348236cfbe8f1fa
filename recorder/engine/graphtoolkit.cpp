/*
 * Helpers for filter graphs: finding category entries by friendly name through the system device
 * enumerator, adding them to a graph, and looking up, counting and listing pins. Pin and category
 * listings are written into the shared fixed-size name lists below, ten names at most. Every fill
 * first sets its count to 0, so a list only holds the most recent fill. Every step writes trace
 * lines, and some of them also go to the audio test log. Property pages are opened through the
 * filter's page interface, and the frame is titled with the filter's own name.
 */
#include "recorder/engine/graphtoolkit.h"

#include "platform/media/devenum.h"
#include "platform/media/interfaces.h"
#include "platform/media/propertyframe.h"
#include "recorder/core/trace.h"

#include <vector>

namespace recorder {

using namespace platform::media;

// These are the definitions of the shared lists and counts. They are filled by listPins and
// ListCategoryFilters, and read by callers after each fill.
NameList InputPinNames;
int InputPinCount = 0;
NameList OutputPinNames;
int OutputPinCount = 0;
NameList CategoryFilterNames;
int CategoryFilterCount = 0;
unsigned long TotalPinCount = 0;

namespace {

// The property read from each category entry's storage. Its value is compared exactly against the
// requested name.
const QString kFriendlyName = QStringLiteral("FriendlyName");
// The one friendly name for which FindFilterByFriendlyName stops at the second bound entry rather
// than the last.
const QString kVideoRenderer = QStringLiteral("Video Renderer");

// DebugTrace, then the audio test log.
void traceBoth(const QString& line) {
    DebugTrace(line);
    AudioTestLogLine(line);
}

// Writes the value in base 16 for trace text, with no prefix or padding; a null filter prints "0".
QString hex(std::uintptr_t v) {
    return QString::number(static_cast<qulonglong>(v), 16);
}
QString hex(const FilterPtr& f) {
    return hex(reinterpret_cast<std::uintptr_t>(f.get()));
}

// Keeps at most kNameMaxLength (999) characters of a name before it is stored in a list.
QString capped(const QString& name) {
    return name.left(kNameMaxLength);
}

// Pins of one direction, in enumeration order, into a name list. The trace
// lines differ between the input and output versions.
struct PinListing {
    // These refer to the shared list and count, so the fill writes straight into the globals.
    NameList& names;
    int& count;
    QString header;
    bool traceMissingFilter;
    bool traceFailures;
    // Builds the trace line for each stored pin. Captureless lambdas convert to this function
    // pointer.
    QString (*line)(int index, const QString& name);
};

HRESULT listPins(const FilterPtr& filter, PinDirection dir, const PinListing& l) {
    // The count is reset before anything else, so a missing filter or a failed enumeration leaves
    // an empty list behind.
    l.count = 0;
    traceBoth(l.header);
    if (!filter) {
        if (l.traceMissingFilter)
            DebugTrace(QStringLiteral("\r\nERROR pFilter=0"));
        return E_NOINTERFACE;
    }
    std::vector<PinPtr> pins;
    const HRESULT hr = filter->EnumPins(pins);
    if (FAILED(hr)) {
        DebugTrace(QStringLiteral("\r\nCANNOT ENUMERATE PINS"));
        return hr;
    }
    // A pin whose direction or info query fails, or that faces the other way, is skipped without
    // using an index. Example: with 12 matching pins, names 0 to 9 are stored, count becomes 10
    // and the result is S_OK. With 3 matching pins, count becomes 3 and the result is S_FALSE.
    for (const auto& pin : pins) {
        PinDirection d;
        if (FAILED(pin->QueryDirection(d))) {
            if (l.traceFailures)
                DebugTrace(QStringLiteral("\r\nERROR QueryDirection"));
            continue;
        }
        if (d != dir)
            continue;
        PinInfo info;
        if (FAILED(pin->QueryPinInfo(info))) {
            if (l.traceFailures)
                DebugTrace(QStringLiteral("\r\nERROR QueryPinInfo"));
            continue;
        }
        traceBoth(l.line(l.count, info.name));
        l.names[l.count] = capped(info.name);
        ++l.count;
        if (l.count == kNameListSize)
            return S_OK; // stopped before the end of the enumeration
    }
    return S_FALSE; // the enumeration ran to its end
}

// Short-circuits: the read is attempted only when binding to storage succeeded and returned a bag.
// Any failure yields false.
bool readFriendlyName(const MonikerPtr& m, QString& name) {
    PropertyBagPtr bag;
    return SUCCEEDED(m->BindToStorage(bag)) && bag && SUCCEEDED(bag->Read(kFriendlyName, name));
}

} // namespace

// Counts the pins by enumerating them all and adding one per pin. A trace line is written with
// each running count. On success it returns EnumPins' own code.
HRESULT CountTotalPins(const FilterPtr& filter, unsigned long* pins) {
    if (!filter || !pins) {
        DebugTrace(QStringLiteral("\r\nIn CountTotalPins hr = E_POINTER"));
        return E_POINTER;
    }
    *pins = 0;
    std::vector<PinPtr> list;
    const HRESULT hr = filter->EnumPins(list);
    if (FAILED(hr))
        return hr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ++*pins;
        DebugTrace(QStringLiteral("\r\npulPins=0x%1").arg(hex(*pins)));
    }
    return hr;
}

HRESULT EnumInputPins(const FilterPtr& filter, PinDirection dir) {
    // The input version traces both a missing filter and failed pin queries. The output version
    // below traces neither.
    return listPins(filter, dir,
                    {InputPinNames, InputPinCount, QStringLiteral("\r\n\r\nEnum Input Pins"), true,
                     true, [](int i, const QString& name) {
                         return QStringLiteral("\r\ninpPinName[%1] %2").arg(i).arg(name);
                     }});
}

HRESULT EnumOutputPins(const FilterPtr& filter, PinDirection dir) {
    return listPins(
        filter, dir,
        {OutputPinNames, OutputPinCount, QStringLiteral("\r\n\r\nEnum Ouput Pins"), false, false,
         [](int, const QString& name) { return QStringLiteral("\r\nOutPin = %1").arg(name); }});
}

// Comparison is exact and case-sensitive. The name of every candidate pin in the requested
// direction is traced until one matches.
PinPtr GetPin(const FilterPtr& filter, PinDirection dir, const QString& name) {
    DebugTrace(QStringLiteral("\r\n\r\nGet Pin %1").arg(name));
    if (!filter)
        return nullptr;
    std::vector<PinPtr> pins;
    if (FAILED(filter->EnumPins(pins))) {
        DebugTrace(QStringLiteral("\r\nCANNOT ENUMERATE PINS"));
        return nullptr;
    }
    for (const auto& pin : pins) {
        PinDirection d;
        if (FAILED(pin->QueryDirection(d)) || d != dir)
            continue;
        PinInfo info;
        if (FAILED(pin->QueryPinInfo(info)))
            continue;
        DebugTrace(QStringLiteral("\r\n%1").arg(info.name));
        if (info.name == name) {
            DebugTrace((dir == PinDirection::Input ? QStringLiteral("\r\nFOUND INPUT PIN %1")
                                                   : QStringLiteral("\r\nFOUND OUTPUT PIN %1"))
                           .arg(name));
            return pin;
        }
    }
    return nullptr;
}

FilterPtr FindFilterByFriendlyName(const Guid& category, const QString& name) {
    CategoryFilterCount = 0;
    DeviceEnumeratorPtr devEnum;
    if (FAILED(createSystemDeviceEnum(devEnum)))
        return nullptr;
    std::vector<MonikerPtr> monikers;
    // Only exactly S_OK continues. Any other success code, like a failure, gives no filter.
    if (devEnum->CreateClassEnumerator(category, monikers, 0) != S_OK)
        return nullptr;
    const bool renderer = name == kVideoRenderer;
    FilterPtr result;
    // Counts successful bindings, which matters only for the renderer name. Example: three entries
    // named "Video Renderer" bind first and second, then stop, returning the second. Three entries
    // of any other name return the third.
    int bound = 0;
    for (const auto& m : monikers) {
        QString friendly;
        // Entries whose name cannot be read, or does not match, are skipped without binding.
        if (!readFriendlyName(m, friendly) || friendly != name)
            continue;
        FilterPtr f;
        if (FAILED(m->BindToObject(f)) || !f)
            continue;
        result = std::move(f); // the newest binding replaces the earlier one
        if (renderer && ++bound == 2)
            break;
    }
    return result;
}

// Returns the first entry of the requested name that binds. A matching entry that fails to bind is
// traced as both found and not found, and the search goes on. Null comes back when the enumerator
// cannot be created or the category listing is not exactly S_OK.
FilterPtr FindAudioInputFilterByCLSID(const Guid& category, const QString& name) {
    traceBoth(QStringLiteral("\r\n\r\nENTER FindAudioInputFilterByCLSID name=%1").arg(name));
    FilterPtr result;
    DeviceEnumeratorPtr devEnum;
    const HRESULT created = createSystemDeviceEnum(devEnum);
    traceBoth(QStringLiteral("CoCreateInstance"));
    if (SUCCEEDED(created)) {
        std::vector<MonikerPtr> monikers;
        const HRESULT listed = devEnum->CreateClassEnumerator(category, monikers, 0);
        traceBoth(QStringLiteral("pSysDevEnum"));
        if (listed == S_OK) {
            // The moniker is taken by non-const reference so that resetting it below releases the
            // vector's own element before the next entry.
            for (auto& m : monikers) {
                PropertyBagPtr bag;
                const HRESULT storage = m->BindToStorage(bag);
                traceBoth(QStringLiteral("BindToStorage"));
                if (FAILED(storage) || !bag)
                    continue;
                QString friendly;
                const HRESULT read = bag->Read(kFriendlyName, friendly);
                traceBoth(QStringLiteral("Read FriendlyName"));
                if (FAILED(read))
                    continue;
                traceBoth(QStringLiteral("SysFreeString"));
                if (friendly == name) {
                    FilterPtr f;
                    const HRESULT bind = m->BindToObject(f);
                    traceBoth(QStringLiteral("pMoniker->BindToObject"));
                    traceBoth(QStringLiteral("\r\nFOUND %1").arg(friendly));
                    if (SUCCEEDED(bind) && f) {
                        result = std::move(f);
                        // The bag and moniker are released before leaving the loop, so the break
                        // skips the "NOT FOUND" trace and the resets that follow it.
                        bag.reset();
                        m.reset();
                        traceBoth(QStringLiteral("\r\nFOUND=1 pMoniker->Release"));
                        break;
                    }
                }
                traceBoth(QStringLiteral("\r\nNOT FOUND %1 %2").arg(friendly, name));
                bag.reset();
                traceBoth(QStringLiteral("SAFE_RELEASE"));
                m.reset();
                traceBoth(QStringLiteral("pMoniker->Release"));
            }
        }
        // The enumerator is released before the exit trace, which prints the found filter's
        // address, or 0 when there is none.
        devEnum.reset();
        traceBoth(QStringLiteral("pSysDevEnum->Release"));
    }
    traceBoth(QStringLiteral("\r\n\r\nEXIT FindAudioInputFilterByCLSID pFilter=0x%1 name=%2")
                  .arg(hex(result), name));
    return result;
}

HRESULT ListCategoryFilters(const Guid& category) {
    CategoryFilterCount = 0;
    DeviceEnumeratorPtr devEnum;
    // Returns the enumerator creation failure directly. Otherwise the category listing's code is
    // returned whatever the loop stored.
    HRESULT hr = createSystemDeviceEnum(devEnum);
    if (FAILED(hr))
        return hr;
    std::vector<MonikerPtr> monikers;
    hr = devEnum->CreateClassEnumerator(category, monikers, 0);
    for (const auto& m : monikers) {
        // Stops once ten names are stored. Entries without a readable friendly name are skipped
        // without using an index, and the trace numbers names from 0.
        if (CategoryFilterCount == kNameListSize)
            break;
        QString friendly;
        if (!readFriendlyName(m, friendly))
            continue;
        CategoryFilterNames[CategoryFilterCount] = capped(friendly);
        traceBoth(QStringLiteral("\r\n%1. %2").arg(CategoryFilterCount).arg(friendly));
        ++CategoryFilterCount;
    }
    // Releases the monikers before the summary trace and the return.
    monikers.clear();
    DebugTrace(QStringLiteral("\r\n\r\nFilters=%1").arg(CategoryFilterCount));
    return hr;
}

FilterPtr AddFilterByName(FilterGraph* graph, const Guid& category, const QString& name) {
    FilterPtr filter = FindFilterByFriendlyName(category, name);
    if (!filter) {
        DebugTrace(QStringLiteral("\r\nFailed to find %1 filter").arg(name));
        return nullptr;
    }
    DebugTrace(QStringLiteral("\r\n\r\nFOUND %1. filter=0x%2").arg(name, hex(filter)));
    // For the graph named "m_pGB", an extra trace line also prints the filter's address in
    // decimal.
    if (graph && graph->name() == QLatin1String("m_pGB"))
        DebugTrace(QStringLiteral("filter=%1 wName=%2")
                       .arg(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(filter.get())))
                       .arg(name));
    // A null graph is reported as E_POINTER in the trace, but the found filter is still returned.
    // The code is printed as 32 bits in hexadecimal.
    const HRESULT hr = graph ? graph->AddFilter(filter, name) : E_POINTER;
    const QString code = hex(static_cast<std::uint32_t>(hr));
    if (SUCCEEDED(hr))
        DebugTrace(QStringLiteral("\r\nAdd %1 filter OK.  hr=0x%2").arg(name, code));
    else
        DebugTrace(
            QStringLiteral("\r\nFailed to add %1 filter to graph!  hr=0x%2").arg(name, code));
    return filter;
}

bool HasPropertyPages(const FilterPtr& filter) {
    return filter && filter->query<SpecifyPropertyPages>() != nullptr;
}

// Takes the reference by value. The page interface, the filter info and the page list must all
// succeed before the frame is opened. The list itself is not passed on; the frame gets the filter
// and its name.
HRESULT ShowFilterPropertyPage(FilterPtr filter, std::uintptr_t owner) {
    if (!filter)
        return E_NOINTERFACE;
    auto pages = filter->query<SpecifyPropertyPages>();
    if (!pages)
        return E_NOINTERFACE;
    FilterInfo info;
    HRESULT hr = filter->QueryFilterInfo(info);
    if (FAILED(hr))
        return hr;
    QStringList list;
    hr = pages->GetPages(list);
    if (FAILED(hr))
        return hr;
    // The page interface is released before the frame opens. Only the filter is handed to the
    // frame.
    pages.reset();
    hr = OleCreatePropertyFrame(owner, 0, 0, info.name, filter, 0);
    filter.reset(); // the caller's reference ends here
    return hr;
}

// A filter without pages is not an error here. It returns S_OK after the trace and opens nothing.
HRESULT OpenFilterPropertyPage(const FilterPtr& filter) {
    if (HasPropertyPages(filter)) {
        DebugTrace(QStringLiteral("\r\nPROPERTY PAGE OK"));
        return ShowFilterPropertyPage(filter, 0);
    }
    DebugTrace(QStringLiteral("\r\nNO PROPERTY PAGE"));
    return S_OK;
}

// Counts and lists both directions even when counting fails, so all the traces still appear. A
// count failure comes first in the result, then an input listing failure; otherwise it returns the
// output listing's code, S_OK or S_FALSE, as listPins gives them.
HRESULT DumpFilterPins(const FilterPtr& filter) {
    HRESULT hr = CountTotalPins(filter, &TotalPinCount);
    if (FAILED(hr))
        DebugTrace(QStringLiteral("\r\nTOTAL PINS NOT FOUND"));
    const HRESULT in = EnumInputPins(filter, PinDirection::Input);
    const HRESULT out = EnumOutputPins(filter, PinDirection::Output);
    if (FAILED(hr))
        return hr;
    return FAILED(in) ? in : out;
}

// Maps only the five codes listed, compared as unsigned 32-bit values. Any other code gives an
// empty string.
QString AddFilterErrorName(HRESULT code) {
    switch (static_cast<std::uint32_t>(code)) {
    case 0x8004022D:
        return QStringLiteral("VFW_E_DUPLICATE_NAME");
    case 0x80004003:
        return QStringLiteral("E_POINTER");
    case 0x80040295:
        return QStringLiteral("VFW_E_CERTIFICATION_FAILURE ");
    case 0x8007000E:
        return QStringLiteral("E_OUTOFMEMORY");
    case 0x80004005:
        return QStringLiteral("E_FAIL");
    default:
        return QString();
    }
}

} // namespace recorder
