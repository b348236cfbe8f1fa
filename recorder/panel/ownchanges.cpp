/*
 * Keeps track of the settings fields the settings dialog changed by itself, so that Cancel
 * restores only those. own and other each copy the whole settings record around a step and compare
 * it afterwards, field by field, by index into kSettingKeys. own remembers a field's first earlier
 * value, while other forgets such a value. running_ handles nesting: when another dialog runs
 * inside an own step, its fields go into othersDuringStep_, so the own step does not claim them.
 */
#include "recorder/panel/ownchanges.h"

#include "recorder/core/formats.h"
#include "recorder/core/settingsformat.h"
#include "recorder/core/settingsstore.h"

#include <type_traits>
#include <vector>

namespace recorder {
namespace {

template <class V> V valueOf(const Settings& s, const SettingField& field) {
    // Each member pointer is read into the variant of int, QString and float.
    return std::visit([&](auto member) -> V { return s.*member; }, field);
}

template <class V> void setValue(Settings& s, const SettingField& field, const V& value) {
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(s.*member)>;
            // The variant must hold the field's own type, or std::get throws bad_variant_access.
            s.*member = std::get<Field>(value);
        },
        field);
}

std::vector<size_t> changedFields(const Settings& a, const Settings& b) {
    using Value = std::variant<int, QString, float>;
    std::vector<size_t> changed;
    for (size_t i = 0; i < kSettingKeys.size(); ++i)
        if (valueOf<Value>(a, kSettingKeys[i].field) != valueOf<Value>(b, kSettingKeys[i].field))
            changed.push_back(i);
    return changed;
}

} // namespace

void OwnChanges::own(SettingsStore& store, const std::function<void()>& step) {
    if (running_ != Running::Nothing) {
        // Inside another dialog its own doing; inside an own step already counted.
        step();
        return;
    }
    const Settings before = store.record;
    othersDuringStep_.clear();
    running_ = Running::Own;
    step();
    running_ = Running::Nothing;
    for (size_t i : changedFields(before, store.record))
        if (!before_.count(i) && !othersDuringStep_.count(i))
            before_[i] = valueOf<Value>(before, kSettingKeys[i].field);
}

void OwnChanges::other(SettingsStore& store, const std::function<void()>& step) {
    if (running_ == Running::Other) {
        step();
        return;
    }
    const Running outer = running_;
    const Settings before = store.record;
    running_ = Running::Other;
    step();
    running_ = outer;
    for (size_t i : changedFields(before, store.record)) {
        // The field is taken out of what Cancel restores. Inside an own step it is also marked, so
        // the surrounding own call skips it.
        before_.erase(i);
        othersDuringStep_.insert(i);
    }
}

bool OwnChanges::takeBack(SettingsStore& store) {
    if (before_.empty())
        return false;
    Settings& s = store.record;
    for (const auto& [i, value] : before_)
        setValue(s, kSettingKeys[i].field, value);
    before_.clear();
    // Values derived from the restored settings are computed again. MaxFileSize is in megabytes:
    // 100 gives 104857600 bytes, and the qint64 cast keeps sizes of 2048 and above from
    // overflowing int.
    store.DvdActive = formatDescriptor(s.Protocol).dvd;
    store.MaxFileBytes = qint64(s.MaxFileSize) * 1048576;
    store.MaxFileTimeText = maxFileTimeText(s.MaxFileTime);
    store.saveSettings();
    return true;
}

} // namespace recorder
