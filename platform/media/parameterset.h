#pragma once
// A parameter set whose entries each map to one real setting of an element
// (an encoder property, a multiplexer mode ...). Written values wait until
// CommitChanges applies them. Main thread.

#include "platform/media/interfaces.h"

#include <functional>
#include <vector>

namespace platform::media {

class MappedParameterSet : public ParameterSet {
public:
    using Apply = std::function<HRESULT(std::int32_t)>;
    // A parameter with the type and value the filter reports before any write.
    void define(const Guid& parameter, Variant initial, Apply apply);

    HRESULT GetValue(const Guid& parameter, Variant& value) const override;
    HRESULT SetValue(const Guid& parameter, const Variant& value) override;
    HRESULT CommitChanges() override;

private:
    struct Entry {
        Guid id;
        Variant value;
        bool pending = false;
        Apply apply;
    };
    Entry* find(const Guid& id);
    std::vector<Entry> entries_;
};

} // namespace platform::media
