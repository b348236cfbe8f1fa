#include "platform/capture/screencastfailure.h"

namespace platform::capture {

ScreenCastFailure failureOfResponse(std::uint32_t response) {
    switch (response) {
    case 0:
        return ScreenCastFailure::None;
    case 1:
        return ScreenCastFailure::Refused;
    default:
        return ScreenCastFailure::Failed;
    }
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
    case ScreenCastFailure::NoStream:
        return QStringLiteral("The desktop shared no screen to record.");
    case ScreenCastFailure::NoPipeWire:
        return QStringLiteral("The screen the desktop shared cannot be read: its video stream "
                              "(PipeWire) could not be opened.");
    }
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
    return {};
}

} // namespace platform::capture
