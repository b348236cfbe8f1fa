#pragma once
// The screen the desktop shares with this process through its ScreenCast
// portal, for every source and copier of the Wayland back-end: a session is
// opened when one of them first needs it and closed when the last of them
// lets go of it, so the desktop shows the screen as shared only while
// something reads it. Sessions with the pointer and without it are kept
// apart (the pointer is a choice made when a session starts). The restore
// token of each session is kept in a file for the next one, so the user is
// asked once. Any thread; opening blocks the caller until the desktop
// answers.

#include "platform/capture/screencastfailure.h"
#include "platform/capture/screencastsession.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace platform::capture {

struct SharedScreenSettings {
    // The file the restore token is kept in, asked when a session is
    // opened (the data folder may be known only later than the back-end
    // is made); empty: no token is kept.
    std::function<QString()> tokenFile;
    int callMs = 10000;   // see ScreenCastRequest
    int startMs = 120000; // see ScreenCastRequest
    QString busAddress;   // empty: the session bus
    // The desktop's monitors in its own coordinates, where a session's
    // monitor is placed (see desktopPlace()); none: the portal's word
    // stands.
    std::function<QVector<QRect>()> monitors;
};

class SharedScreen {
public:
    explicit SharedScreen(SharedScreenSettings settings);

    // The session with the pointer drawn in (`pointer`) or left out: the one
    // held already (unless the desktop closed it), or a new one. Null when
    // the desktop shares no screen; failure() says why.
    std::shared_ptr<ScreenCastSession> session(bool pointer);

    // The desktop's answer for a source about to be made, as a hold: the
    // session (as session() gives it), or, when the desktop shares none, a
    // refusal that stands while the hold lives: session() then answers null
    // at once rather than ask the desktop again for the same source.
    std::shared_ptr<void> prepare(bool pointer);

    // Why the last session asked for could not be opened: None since one
    // opened.
    ScreenCastFailure failure() const;
    // The portal's own words on it, for traces.
    QString failureDetail() const;

    // The pointer setting screen sources were last given: a new source
    // starts with it, so that a recording opens the session it keeps.
    bool sourcePointer() const;
    void setSourcePointer(bool pointer);

private:
    // session() with the mutex held.
    std::shared_ptr<ScreenCastSession> open(bool pointer);

    SharedScreenSettings settings_;
    mutable std::mutex mutex_; // guards the members below; held while a session opens
    std::weak_ptr<ScreenCastSession> held_[2]; // [pointer]
    std::weak_ptr<void> refusal_[2];           // [pointer]: see prepare()
    ScreenCastFailure failure_ = ScreenCastFailure::None;
    QString failureDetail_;
    bool sourcePointer_ = true;
};

} // namespace platform::capture
