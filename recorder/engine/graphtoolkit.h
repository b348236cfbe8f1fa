#pragma once
// The graph toolkit: finds filters by friendly name in a category, adds them
// to a graph under that name, looks pins up by exact name, lists pins and
// category entries into the shared name lists, shows property pages, and
// names failure codes. Every step writes its developer trace line. Main
// thread only: the name lists are unguarded.

#include "platform/media/filter.h"
#include "platform/media/filtergraph.h"
#include "platform/media/guid.h"
#include "platform/media/hresult.h"

#include <QString>

#include <array>
#include <cstdint>

namespace recorder {

using platform::media::FilterGraph;
using platform::media::FilterPtr;
using platform::media::Guid;
using platform::media::HRESULT;
using platform::media::PinDirection;
using platform::media::PinPtr;

inline constexpr int kNameListSize = 10;   // names per list
inline constexpr int kNameMaxLength = 999; // characters per name

using NameList = std::array<QString, kNameListSize>;

// Shared name lists; each fill sets its count to 0 and writes from index 0.
extern NameList InputPinNames; // EnumInputPins
extern int InputPinCount;
extern NameList OutputPinNames; // EnumOutputPins
extern int OutputPinCount;
extern NameList CategoryFilterNames; // ListCategoryFilters
extern int CategoryFilterCount;
// Pins counted by DumpFilterPins.
extern unsigned long TotalPinCount;

HRESULT CountTotalPins(const FilterPtr& filter, unsigned long* pins);
HRESULT EnumInputPins(const FilterPtr& filter, PinDirection dir);
HRESULT EnumOutputPins(const FilterPtr& filter, PinDirection dir);
// The first pin of that direction whose name is exactly `name`.
PinPtr GetPin(const FilterPtr& filter, PinDirection dir, const QString& name);

// The category's entry of that name: the last one, except for "Video
// Renderer", where the second one is taken (or the only one). Empties the
// category name list.
FilterPtr FindFilterByFriendlyName(const Guid& category, const QString& name);
// The first entry of that name, with a trace of every step.
FilterPtr FindAudioInputFilterByCLSID(const Guid& category, const QString& name);
// Up to ten entry names of the category into CategoryFilterNames.
HRESULT ListCategoryFilters(const Guid& category);
// Finds the filter and adds it to `graph` under its friendly name. A filter
// the graph refuses is still returned (the failure is traced).
FilterPtr AddFilterByName(FilterGraph* graph, const Guid& category, const QString& name);

bool HasPropertyPages(const FilterPtr& filter);
// Shows the filter's property pages owned by `owner` (0: none). Takes the
// caller's reference.
HRESULT ShowFilterPropertyPage(FilterPtr filter, std::uintptr_t owner);
HRESULT OpenFilterPropertyPage(const FilterPtr& filter);
// Diagnostic: counts the pins and lists inputs and outputs.
HRESULT DumpFilterPins(const FilterPtr& filter);

// "E_FAIL", "VFW_E_DUPLICATE_NAME" ...; empty for codes not in the table.
QString AddFilterErrorName(HRESULT code);

} // namespace recorder
