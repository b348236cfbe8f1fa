/*
 * Hands out the shared screen's sessions, one per pointer choice, under one mutex. session() and
 * prepare() both lock it and call open(), which returns the live session held for that choice.
 * Failing that, it builds a request from the settings and the kept restore token and blocks in
 * ScreenCastSession::open(). Each attempt records the failure and detail that failure() and
 * failureDetail() report. A session that opens is given the new token, placed on the desktop and
 * held only weakly, so it closes when its last holder lets go.
 */
#include "platform/capture/sharedscreen.h"

#include "platform/capture/restoretoken.h"
#include "platform/capture/streamarea.h"

#include <QDebug>

namespace platform::capture {

SharedScreen::SharedScreen(SharedScreenSettings settings) : settings_(std::move(settings)) {}

std::shared_ptr<ScreenCastSession> SharedScreen::session(bool pointer) {
    std::lock_guard lock(mutex_);
    return open(pointer);
}

std::shared_ptr<void> SharedScreen::prepare(bool pointer) {
    std::lock_guard lock(mutex_);
    if (std::shared_ptr<ScreenCastSession> session = open(pointer))
        return session;
    // The refusal is a fresh object that refusal_ holds only weakly. While the caller keeps it,
    // open() for this pointer choice returns null at once. Once the caller releases it, the slot
    // expires and the desktop is asked again.
    auto refusal = std::make_shared<ScreenCastFailure>(failure_);
    refusal_[pointer] = refusal;
    return refusal;
}

std::shared_ptr<ScreenCastSession> SharedScreen::open(bool pointer) {
    // The desktop said no to the source being made: it is not asked again.
    if (!refusal_[pointer].expired())
        return nullptr;
    // A session the desktop closed is of no use to the next reader.
    if (std::shared_ptr<ScreenCastSession> held = held_[pointer].lock(); held && !held->closed())
        return held;

    const QString tokenFile = settings_.tokenFile ? settings_.tokenFile() : QString();
    ScreenCastRequest request;
    request.pointer = pointer;
    request.restoreToken = readRestoreToken(tokenFile);
    request.callMs = settings_.callMs;
    request.startMs = settings_.startMs;
    request.busAddress = settings_.busAddress;
    ScreenCastSession::Opened opened = ScreenCastSession::open(request);
    // Both are overwritten on each attempt, so they always describe the most recent one.
    failure_ = opened.failure;
    failureDetail_ = opened.detail;
    if (!opened.session) {
        qWarning().noquote() << "The screen cast portal shares no screen:"
                             << screenCastFailureName(opened.failure) << opened.detail;
        return nullptr;
    }
    // A token is good once: the next session starts from the new one.
    if (!tokenFile.isEmpty() && !opened.session->restoreToken().isEmpty() &&
        !writeRestoreToken(tokenFile, opened.session->restoreToken()))
        qWarning().noquote() << "The screen cast restore token cannot be kept in" << tokenFile;
    // From here on held_ only observes the session, so the desktop's sharing ends when the last
    // caller's shared_ptr goes.
    std::shared_ptr<ScreenCastSession> session(std::move(opened.session));
    if (settings_.monitors) {
        // The correction is made before any caller sees the session, and only when
        // settings_.monitors is set.
        const QRect place = desktopPlace(session->area(), settings_.monitors());
        if (place != session->area())
            qInfo().noquote() << "The shared screen's monitor lies at" << place
                              << "on the desktop; the portal says" << session->area();
        session->placeOnDesktop(place);
    }
    held_[pointer] = session;
    return session;
}

ScreenCastFailure SharedScreen::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

QString SharedScreen::failureDetail() const {
    std::lock_guard lock(mutex_);
    return failureDetail_;
}

bool SharedScreen::sourcePointer() const {
    std::lock_guard lock(mutex_);
    return sourcePointer_;
}

void SharedScreen::setSourcePointer(bool pointer) {
    std::lock_guard lock(mutex_);
    sourcePointer_ = pointer;
}

} // namespace platform::capture
