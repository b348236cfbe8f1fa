/*
 * Keeps parameters in the order they are defined. SetValue only stores a value and marks it
 * pending, and CommitChanges then hands each pending value to its entry's apply callback.
 */
#include "platform/media/parameterset.h"

namespace platform::media {

// No check for an existing id: find and GetValue stop at the first match, so a later duplicate is
// never reached.
void MappedParameterSet::define(const Guid& parameter, Variant initial, Apply apply) {
    entries_.push_back({parameter, initial, false, std::move(apply)});
}

MappedParameterSet::Entry* MappedParameterSet::find(const Guid& id) {
    for (auto& e : entries_)
        if (e.id == id)
            return &e;
    return nullptr;
}

HRESULT MappedParameterSet::GetValue(const Guid& parameter, Variant& value) const {
    for (const auto& e : entries_)
        if (e.id == parameter) {
            value = e.value;
            return S_OK;
        }
    return E_INVALIDARG;
}

HRESULT MappedParameterSet::SetValue(const Guid& parameter, const Variant& value) {
    Entry* e = find(parameter);
    if (!e)
        return E_INVALIDARG;
    if (value.vt == VarType::Empty)
        return E_INVALIDARG;
    e->value = value;
    e->pending = true;
    return S_OK;
}

HRESULT MappedParameterSet::CommitChanges() {
    HRESULT result = S_OK;
    for (auto& e : entries_) {
        if (!e.pending)
            continue;
        // Cleared before applying, so a value its callback rejects is not retried on the next
        // commit, yet GetValue still reports it; any other pending entries are still applied, and
        // the last failure is returned.
        e.pending = false;
        if (e.apply) {
            HRESULT r = e.apply(e.value.value);
            if (FAILED(r))
                result = r;
        }
    }
    return result;
}

} // namespace platform::media
