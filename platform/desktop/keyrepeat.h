#pragma once
// Tells a person's key press from the repeats of a held key. X11 sends a
// held key's repeats either as more presses with no release between them
// (detectable auto-repeat) or as release-and-press pairs that carry the same
// time; a press after a real release is a new press. A held key repeats
// within a second of its last press; a press later than that counts as new
// even without a release seen before it, so a release that never arrived
// cannot swallow a person's press.

#include <cstdint>
#include <map>

namespace platform {

class KeyRepeatFilter {
public:
    static constexpr std::uint32_t kRepeatWithinMs = 1000;

    // A press of `key` at server time `time` (ms): true when it is a new press.
    bool pressed(std::uint8_t key, std::uint32_t time) {
        Key& k = keys_[key];
        const bool soon = k.pressed && std::uint32_t(time - k.pressedAt) < kRepeatWithinMs;
        const bool repeat = (k.down && soon) || (k.released && k.releasedAt == time);
        k.down = true;
        k.pressed = true;
        k.pressedAt = time;
        return !repeat;
    }
    void released(std::uint8_t key, std::uint32_t time) {
        Key& k = keys_[key];
        k.down = false;
        k.released = true;
        k.releasedAt = time;
    }

private:
    struct Key {
        bool down = false;
        bool pressed = false;
        bool released = false;
        std::uint32_t pressedAt = 0;
        std::uint32_t releasedAt = 0;
    };
    std::map<std::uint8_t, Key> keys_;
};

} // namespace platform
