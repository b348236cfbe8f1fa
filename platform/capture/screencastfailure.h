#pragma once
// Why the desktop gave no screen to record through its ScreenCast portal,
// and what the user reads about it.

#include <QString>

#include <cstdint>

namespace platform::portal {
enum class PortalFailure;
}

namespace platform::capture {

enum class ScreenCastFailure {
    None,         // a screen is shared
    NoPortal,     // no portal answers on the session bus
    NoScreenCast, // the portal has no screen sharing for this desktop
    Refused,      // the user (or the desktop's rules) said no: response 1
    Failed,       // the desktop's portal failed: response 2, or an error reply
    TimedOut,     // no answer within the time allowed
    NoStream,     // the portal answered but shared no screen
    NoPipeWire,   // the shared screen's stream could not be opened
};

// What a failed portal request means for the screen.
ScreenCastFailure screenCastFailureOf(portal::PortalFailure failure);

// What the user is told, one sentence or two; empty for None.
QString screenCastFailureText(ScreenCastFailure failure);

// A short name for traces and logs: "refused", "timed out".
QString screenCastFailureName(ScreenCastFailure failure);

} // namespace platform::capture
