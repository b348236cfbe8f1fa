/*
 * Builds the lists behind the device enumerator: for a category, the filter registry's entries
 * come first, then the monikers of each installed provider of that category, in the order the
 * providers were added. Providers sit in one function-local static list, each tagged with an
 * integer handle that removal matches on. SimpleMoniker keeps its fixed properties in a map-backed
 * bag and calls its maker on every bind. createSystemDeviceEnum hands out an enumerator only once
 * the registry reports ready.
 */
#include "platform/media/devenum.h"

#include "platform/media/filterregistry.h"

namespace platform::media {

namespace {

class MapPropertyBag : public PropertyBag {
public:
    explicit MapPropertyBag(std::map<QString, QString> values) : values_(std::move(values)) {}
    // A property missing from the map gives E_INVALIDARG and leaves `value` as it was.
    HRESULT Read(const QString& property, QString& value) const override {
        auto it = values_.find(property);
        if (it == values_.end())
            return E_INVALIDARG;
        value = it->second;
        return S_OK;
    }

private:
    std::map<QString, QString> values_;
};

struct ProviderEntry {
    int handle;
    Guid category;
    CategoryProvider provider;
};

// A function-local static is built on first use, so providers can be added from any static
// initialiser without depending on initialisation order.
std::vector<ProviderEntry>& providers() {
    static std::vector<ProviderEntry> list;
    return list;
}

} // namespace

SimpleMoniker::SimpleMoniker(std::map<QString, QString> properties, Maker maker)
    : bag_(std::make_shared<MapPropertyBag>(std::move(properties))), maker_(std::move(maker)) {}

HRESULT SimpleMoniker::BindToStorage(PropertyBagPtr& bag) const {
    bag = bag_;
    return S_OK;
}

HRESULT SimpleMoniker::BindToObject(FilterPtr& filter) const {
    // A moniker without a maker, or whose maker returns null, gives E_FAIL with `filter` null;
    // each call gets whatever the maker returns at that moment.
    filter = maker_ ? maker_() : nullptr;
    return filter ? S_OK : E_FAIL;
}

HRESULT DeviceEnumerator::CreateClassEnumerator(const Guid& category,
                                                std::vector<MonikerPtr>& monikers, unsigned) const {
    monikers.clear();
    for (const auto& entry : FilterRegistry::instance().entries(category))
        monikers.push_back(entry);
    // Copy: a provider may add or remove providers while listing.
    const auto list = providers();
    for (const auto& p : list)
        if (p.category == category)
            for (auto& m : p.provider())
                monikers.push_back(std::move(m));
    // With no registry entries and no provider monikers the vector is left empty and the result is
    // S_FALSE.
    return monikers.empty() ? S_FALSE : S_OK;
}

HRESULT createSystemDeviceEnum(DeviceEnumeratorPtr& devEnum) {
    if (!FilterRegistry::instance().ready()) {
        devEnum.reset();
        return E_FAIL;
    }
    devEnum = std::make_shared<DeviceEnumerator>();
    return S_OK;
}

int addCategoryProvider(const Guid& category, CategoryProvider provider) {
    // Handles start at 1 and grow by one per call, so the first provider gets 1 and the second 2,
    // even in the same category.
    static int next = 1;
    providers().push_back({next, category, std::move(provider)});
    return next++;
}

// An unknown handle removes nothing; a removal made while CreateClassEnumerator lists does not
// affect the copy it iterates.
void removeCategoryProvider(int handle) {
    auto& list = providers();
    std::erase_if(list, [handle](const ProviderEntry& e) { return e.handle == handle; });
}

} // namespace platform::media
