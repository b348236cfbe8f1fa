#pragma once
// What Cancel in the settings dialog takes back. User-interface thread.

#include "recorder/core/settings.h"

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <variant>

namespace recorder {

class SettingsStore;

// What the settings dialog changes by itself while it is open (a format
// change with the dialogs it opens, a Close that a check stopped), kept
// apart from what the dialogs opened from it save (audio set-up, the
// universal audio driver, a codec chosen as format, the option dialogs):
// Cancel puts back only the first kind; the others' choices stay saved.
class OwnChanges {
public:
    // Runs a step of the dialog's own. Each field it changes is remembered
    // with the value it had before the dialog first changed it.
    void own(SettingsStore& store, const std::function<void()>& step);
    // Runs another dialog. What it changes is its own choice from now on:
    // Cancel leaves those fields as they are, even after a step of the
    // dialog's own had changed them before.
    void other(SettingsStore& store, const std::function<void()>& step);
    // Cancel: the remembered fields get their values back and the settings
    // are saved. False when the dialog had changed nothing of its own.
    bool takeBack(SettingsStore& store);

private:
    using Value = std::variant<int, QString, float>;
    enum class Running { Nothing, Own, Other };
    Running running_ = Running::Nothing;
    std::map<size_t, Value> before_;    // index in kSettingKeys -> value before
    std::set<size_t> othersDuringStep_; // changed by another dialog inside the running own step
};

} // namespace recorder
