/*
 * Grabs hot keys on the X root window over an X connection of its own and turns their presses into
 * handler calls. registerHotKey opens the connection on first use. It maps the virtual key to a
 * key symbol, then to a key code from the server's keyboard mapping, and grabs that code with the
 * modifier mask under each lock combination. A socket notifier on the connection calls readEvents,
 * which filters out repeats and matches key code and modifiers against the grabs. The grabs map,
 * keyed by hot key id, is what unregisterHotKey and the destructor ungrab from.
 */
#include "platform/desktop/hotkeys.h"

#include <QMap>
#include <QSocketNotifier>

#include "platform/desktop/keyrepeat.h"
#include "platform/desktop/xcbhandles.h"

#include <cstdlib>

namespace platform {
namespace {

using xcb::Connection;
using xcb::Owned;

// F1 through F24 are taken as consecutive key symbols from here, matching the consecutive virtual
// keys: VK_F12 is 0x7B, 11 past VK_F1, so it maps to kXkF1 + 11.
constexpr quint32 kXkF1 = 0xFFBE;
// Lock states that must not change whether a combination counts.
constexpr uint16_t kCapsLock = XCB_MOD_MASK_LOCK;
constexpr uint16_t kNumLock = XCB_MOD_MASK_2;
// Each grab is made four times, once per value here, so the hot key fires whether Caps Lock and
// Num Lock are on or off.
constexpr uint16_t kLockVariants[] = {0, kCapsLock, kNumLock, kCapsLock | kNumLock};

// The key symbol of a virtual key; 0 when there is none.
quint32 keySymFor(unsigned virtualKey) {
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return kXkF1 + (virtualKey - VK_F1);
    if ((virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return virtualKey - 'A' + 'a';
    return 0;
}

// Alt becomes Mod1 and the Windows key Mod4: MOD_ALT | MOD_SHIFT gives Mod1 | Shift.
uint16_t xModifiers(unsigned modifiers) {
    uint16_t mask = 0;
    if (modifiers & MOD_ALT)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & MOD_CONTROL)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & MOD_SHIFT)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & MOD_WIN)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

class HotKeys::Private {
public:
    // One registered hot key: the key code grabbed, its modifier mask without lock bits, and the
    // lParam handed to the handler.
    struct Grab {
        xcb_keycode_t keycode = 0;
        uint16_t mask = 0;
        qint64 lParam = 0;
    };

    Handler handler;
    Connection connection;
    xcb_window_t root = XCB_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    QMap<int, Grab> grabs;
    KeyRepeatFilter repeats;

    // Connects to the display named by the environment once; later calls return true at once. A
    // failure keeps nothing, so the next registration tries again.
    bool open() {
        if (connection)
            return true;
        int screenNumber = 0;
        Connection c(xcb_connect(nullptr, &screenNumber));
        if (!c || xcb_connection_has_error(c.get()))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return false;
        root = it.data->root;
        connection = std::move(c);
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection.get()),
                                                     QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { readEvents(); });
        return true;
    }

    // Returns the lowest key code that has the symbol in any column, 0 when none has it. Each call
    // costs a round trip for the whole mapping.
    xcb_keycode_t keycodeFor(quint32 keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection.get());
        const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
        Owned<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            connection.get(), xcb_get_keyboard_mapping(connection.get(), setup->min_keycode, count),
            nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        // The reply is a flat table of perCode symbols per key code: with 4 per code, the symbols
        // of key code min + 2 start at index 8.
        for (int code = 0; code < count; ++code)
            for (int i = 0; i < perCode; ++i)
                if (syms[code * perCode + i] == keysym)
                    return xcb_keycode_t(setup->min_keycode + code);
        return 0;
    }

    // Checked requests report each grab's own error, such as another client already holding the
    // combination. If any of the four fails, all four are released so no partial grab stays
    // behind.
    bool grab(const Grab& g) {
        bool all = true;
        for (uint16_t locks : kLockVariants) {
            Owned<xcb_generic_error_t> error(xcb_request_check(
                connection.get(),
                xcb_grab_key_checked(connection.get(), 1, root, g.mask | locks, g.keycode,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
            if (error)
                all = false;
        }
        if (!all)
            ungrab(g);
        return all;
    }

    void ungrab(const Grab& g) {
        for (uint16_t locks : kLockVariants)
            xcb_ungrab_key(connection.get(), g.keycode, root, g.mask | locks);
        xcb_flush(connection.get());
    }

    // Hands every key press that matches a grab to the handler, but not the
    // repeats of a held key. Also drains events that xcb queued while waiting
    // for replies.
    void readEvents() {
        if (!connection)
            return;
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection.get())}) {
            // The top bit marks events sent by another client; clearing it lets those count too.
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_KEY_RELEASE) {
                const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event.get());
                repeats.released(release->detail, release->time);
                continue;
            }
            if (type != XCB_KEY_PRESS)
                continue;
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            if (!repeats.pressed(press->detail, press->time))
                continue;
            // Lock bits and modifiers other than Shift, Control, Mod1 and Mod4 are dropped, so
            // Control with Num Lock on matches a grab made with Control alone.
            const uint16_t state =
                press->state & ~(kCapsLock | kNumLock) &
                (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
            for (auto it = grabs.cbegin(); it != grabs.cend(); ++it) {
                if (it->keycode == press->detail && it->mask == state && handler) {
                    handler(it.key(), it->lParam);
                    break;
                }
            }
        }
    }
};

HotKeys::HotKeys(Handler handler) : d(std::make_unique<Private>()) {
    d->handler = std::move(handler);
}

HotKeys::~HotKeys() {
    if (d->connection)
        for (const Private::Grab& g : std::as_const(d->grabs))
            d->ungrab(g);
}

// A taken id fails before the display is touched. A key with no symbol, or a symbol with no key
// code, leaves the key code at 0 and fails without grabbing.
bool HotKeys::registerHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    if (d->grabs.contains(id) || !d->open())
        return false;
    const quint32 keysym = keySymFor(virtualKey);
    Private::Grab g;
    g.keycode = keysym ? d->keycodeFor(keysym) : 0;
    g.mask = xModifiers(modifiers);
    g.lParam = hotKeyLParam(modifiers, virtualKey);
    const bool ok = g.keycode != 0 && d->grab(g);
    if (ok)
        d->grabs.insert(id, g);
    d->readEvents();
    return ok;
}

bool HotKeys::unregisterHotKey(int id) {
    const auto it = d->grabs.constFind(id);
    if (it == d->grabs.constEnd())
        return false;
    d->ungrab(*it);
    d->grabs.erase(it);
    return true;
}

} // namespace platform
