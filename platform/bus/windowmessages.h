#pragma once
// Window messages by number: the standard ones the programs exchange, and
// messages registered by name, whose numbers are stable for the life of the
// process (so they can stand in switch statements) and travel between
// programs by their names.

#include <QString>

#include <cstdint>

namespace platform {

using MessageId = std::uint32_t;

inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_SHOWWINDOW = 0x0018;
inline constexpr MessageId WM_COPYDATA = 0x004A;
inline constexpr MessageId WM_HOTKEY = 0x0312;
// Stacking requests: wParam -1 topmost, -2 not topmost, 1 bottom.
inline constexpr MessageId WM_SETZORDER = 0x8001;
// A window's private messages, WM_USER + n for n below 1024; on the wire
// "WM_USER+n". Other numbers below the registered ones have no wire name.
inline constexpr MessageId WM_USER = 0x0400;
inline constexpr MessageId WM_USER_END = 0x0800;

// Show commands carried by WM_SHOWWINDOW's wParam.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// The first registered number; registered messages count up from here.
inline constexpr MessageId kFirstRegisteredMessage = 0xC000;

// Registers `name` (case-sensitive) and returns its number; the same name
// always gives the same number in one process. Thread-safe.
MessageId registerWindowMessage(const QString& name);

// The name that carries `id` on the wire: a registered name, or a standard
// message's Windows name ("WM_CLOSE" ...), or "WM_USER+n" for a private
// message. Empty for unknown numbers.
QString messageWireName(MessageId id);

// The number for a name received from the wire: standard names map to their
// numbers, anything else is registered.
MessageId messageFromWireName(const QString& name);

} // namespace platform
