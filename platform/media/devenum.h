#pragma once
// The device enumerator: categories of filters, each a list of monikers in a
// fixed order; a moniker has a property bag with "FriendlyName" and binds to
// a new filter. Categories are filled by providers: the built-in filter
// table, the PulseAudio sources and the GStreamer video encoders present at
// lookup time, and any provider a test installs. Main thread only.

#include "platform/media/filter.h"
#include "platform/media/guid.h"
#include "platform/media/hresult.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::media {

class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    // Reads a text property ("FriendlyName", "Description" ...).
    virtual HRESULT Read(const QString& property, QString& value) const = 0;
};
using PropertyBagPtr = std::shared_ptr<PropertyBag>;

class Moniker {
public:
    virtual ~Moniker() = default;
    virtual HRESULT BindToStorage(PropertyBagPtr& bag) const = 0;
    // Makes a new filter for this entry.
    virtual HRESULT BindToObject(FilterPtr& filter) const = 0;
};
using MonikerPtr = std::shared_ptr<Moniker>;

// A moniker with fixed properties and a maker; the usual kind.
class SimpleMoniker : public Moniker {
public:
    using Maker = std::function<FilterPtr()>;
    SimpleMoniker(std::map<QString, QString> properties, Maker maker);
    HRESULT BindToStorage(PropertyBagPtr& bag) const override;
    HRESULT BindToObject(FilterPtr& filter) const override;

private:
    std::shared_ptr<PropertyBag> bag_;
    Maker maker_;
};

// Lists one category's entries, in order, at the time of the call.
using CategoryProvider = std::function<std::vector<MonikerPtr>()>;

class DeviceEnumerator {
public:
    // Fills `monikers` with the category's entries; S_FALSE when it has none.
    HRESULT CreateClassEnumerator(const Guid& category, std::vector<MonikerPtr>& monikers,
                                  unsigned flags = 0) const;
};
using DeviceEnumeratorPtr = std::shared_ptr<DeviceEnumerator>;

// Creates the device enumerator; fails when GStreamer cannot start.
HRESULT createSystemDeviceEnum(DeviceEnumeratorPtr& devEnum);

// Adds a provider to a category; its entries come after the earlier
// providers'. Returns a handle for removeCategoryProvider.
int addCategoryProvider(const Guid& category, CategoryProvider provider);
void removeCategoryProvider(int handle);

} // namespace platform::media
