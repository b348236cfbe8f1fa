#pragma once
// Global hot keys: key combinations grabbed on the X root window, so they
// reach this program whichever window has the keyboard focus. Each press is
// handed over the way WM_HOTKEY carries it: the hot key's id, and lParam =
// modifiers | (virtual key << 16).
//
// The grabs use a connection to the X server of their own, watched from the
// creating thread's event loop. Use an object from the thread that created
// it only.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform {

// Modifier flags and virtual keys, with their usual numbers.
inline constexpr unsigned MOD_ALT = 0x0001;
inline constexpr unsigned MOD_CONTROL = 0x0002;
inline constexpr unsigned MOD_SHIFT = 0x0004;
inline constexpr unsigned MOD_WIN = 0x0008;
inline constexpr unsigned VK_F1 = 0x70; // VK_F1 .. VK_F24 are consecutive
inline constexpr unsigned VK_F11 = 0x7A;
inline constexpr unsigned VK_F12 = 0x7B;

// The lParam of a hot-key press.
constexpr qint64 hotKeyLParam(unsigned modifiers, unsigned virtualKey) {
    return qint64(modifiers) | (qint64(virtualKey) << 16);
}

class HotKeys {
public:
    using Handler = std::function<void(int id, qint64 lParam)>;

    explicit HotKeys(Handler handler);
    ~HotKeys(); // releases every grab
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    // False when there is no display, the key has no key code here, the id
    // is in use, or another program holds the combination already. Virtual
    // keys: VK_F1..VK_F24, '0'..'9', 'A'..'Z'.
    bool registerHotKey(int id, unsigned modifiers, unsigned virtualKey);
    bool unregisterHotKey(int id);

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
