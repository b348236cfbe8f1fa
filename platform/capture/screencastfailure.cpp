/*
 * Maps portal request failures to screen cast failures, and gives each ScreenCastFailure a
 * sentence for the user and a short lowercase name for logs; the three functions are plain
 * switches with no shared state.
 */
#include "platform/capture/screencastfailure.h"

#include "platform/portal/portalrequest.h"

namespace platform::capture {

ScreenCastFailure screenCastFailureOf(portal::PortalFailure failure) {
    using portal::PortalFailure;
    switch (failure) {
    case PortalFailure::None:
        return ScreenCastFailure::None;
    case PortalFailure::NoPortal:
        return ScreenCastFailure::NoPortal;
    case PortalFailure::NoInterface:
        return ScreenCastFailure::NoScreenCast;
    case PortalFailure::Refused:
        return ScreenCastFailure::Refused;
    case PortalFailure::TimedOut:
        return ScreenCastFailure::TimedOut;
    case PortalFailure::Failed:
    // A cancelled request is reported as a failure rather than a refusal, so the user reads the
    // Failed text.
    case PortalFailure::Cancelled:
        return ScreenCastFailure::Failed;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it is
    // treated as Failed.
    return ScreenCastFailure::Failed;
}

QString screenCastFailureText(ScreenCastFailure failure) {
    switch (failure) {
    case ScreenCastFailure::None:
        return {};
    case ScreenCastFailure::NoPortal:
        return QStringLiteral("The screen cannot be recorded: the desktop's screen sharing service "
                              "(xdg-desktop-portal) is not running.");
    case ScreenCastFailure::NoScreenCast:
        return QStringLiteral("The screen cannot be recorded: this desktop offers no screen "
                              "sharing to programs.");
    case ScreenCastFailure::Refused:
        return QStringLiteral("The desktop did not allow the screen to be recorded.");
    case ScreenCastFailure::Failed:
        return QStringLiteral("The desktop could not share the screen for recording.");
    case ScreenCastFailure::TimedOut:
        return QStringLiteral("The desktop did not answer the request to record the screen in "
                              "time.");
    // NoStream and NoPipeWire never come out of screenCastFailureOf; they are set where the
    // session is opened.
    case ScreenCastFailure::NoStream:
        return QStringLiteral("The desktop shared no screen to record.");
    case ScreenCastFailure::NoPipeWire:
        return QStringLiteral("The screen the desktop shared cannot be read: its video stream "
                              "(PipeWire) could not be opened.");
    }
    // A value outside the enumerators gets no text, the same as None.
    return {};
}

QString screenCastFailureName(ScreenCastFailure failure) {
    switch (failure) {
    case ScreenCastFailure::None:
        return QStringLiteral("none");
    case ScreenCastFailure::NoPortal:
        return QStringLiteral("no portal");
    case ScreenCastFailure::NoScreenCast:
        return QStringLiteral("no screen cast");
    case ScreenCastFailure::Refused:
        return QStringLiteral("refused");
    case ScreenCastFailure::Failed:
        return QStringLiteral("failed");
    case ScreenCastFailure::TimedOut:
        return QStringLiteral("timed out");
    case ScreenCastFailure::NoStream:
        return QStringLiteral("no stream");
    case ScreenCastFailure::NoPipeWire:
        return QStringLiteral("no PipeWire stream");
    }
    // Likewise an empty name for a value outside the enumerators.
    return {};
}

} // namespace platform::capture
