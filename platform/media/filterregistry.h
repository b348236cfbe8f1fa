#pragma once
// The filters this layer offers, described once in a descriptor table
// (friendly name, category, class, pins, the GStreamer elements that back
// it) and checked when the registry is first used: a descriptor whose
// elements are missing is left out with one trace line naming the filter
// and the missing element, so a lookup for it simply finds nothing. Besides
// the table, two categories are filled at lookup time: audio capture
// sources (the PulseAudio sources present) and video compressors (the
// GStreamer video encoders present). Main thread only.

#include "platform/media/devenum.h"
#include "platform/media/filter.h"
#include "platform/media/guid.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <thread>
#include <vector>

namespace platform::media {

struct FilterDescriptor {
    QString friendlyName;
    Guid category;      // null: created by class only
    Guid clsid;         // null: found by name only
    QStringList inputs; // pin names, in order
    QStringList outputs;
    QStringList elements; // element factories that back it
    std::function<FilterPtr(const FilterDescriptor&)> make;
};

class FilterRegistry {
public:
    // Built on first use: starts GStreamer, registers this layer's own
    // elements, checks the table.
    static FilterRegistry& instance();

    bool ready() const { return ready_; }
    // The category's entries at this moment.
    std::vector<MonikerPtr> entries(const Guid& category) const;
    // A new filter of the class; nullptr when unknown or unavailable.
    FilterPtr createByClass(const Guid& clsid) const;
    // A new filter of the last entry of that name in the category.
    FilterPtr createByName(const Guid& category, const QString& name) const;
    // Descriptors left out at the check, with the reason.
    const QStringList& refused() const { return refused_; }

    // Which element factories are missing for a descriptor (empty: none).
    static QStringList missingElements(const FilterDescriptor& d);

    // Loads the code of every element the table's filters are made of, on a
    // thread of its own, so that the first graph of the program is built as
    // quickly as the ones after it. Once; returns at once.
    void loadElementsInBackground();

    ~FilterRegistry();
    FilterRegistry(const FilterRegistry&) = delete;
    FilterRegistry& operator=(const FilterRegistry&) = delete;

private:
    FilterRegistry();
    void add(FilterDescriptor d);
    bool ready_ = false;
    std::vector<FilterDescriptor> table_;
    std::thread loader_;
    QStringList refused_;
};

// The descriptor table (filtertable.cpp).
std::vector<FilterDescriptor> builtInFilters();

} // namespace platform::media
