#pragma once
// One screen shared by the desktop through its ScreenCast portal
// (org.freedesktop.portal.ScreenCast on the session bus): the session is
// made (CreateSession), a monitor chosen (SelectSources, with the pointer
// drawn into the pictures or not, kept until revoked and restored from an
// earlier session's token), started (Start: the desktop may ask the user
// here) and its PipeWire stream opened (OpenPipeWireRemote). The portal
// answers each request with a Response signal, waited for on a private
// main context with a deadline: no event loop of the caller's runs.
//
// The session holds a bus connection of its own; closing it (the object
// going) ends the screen sharing and the stream. Open from any thread; the
// object's answers never change, so any thread may read them.

#include "platform/capture/screencastfailure.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform::capture {

struct ScreenCastRequest {
    bool pointer = true;  // the pointer drawn into the pictures (when the desktop can)
    QString restoreToken; // an earlier session's token; empty: none
    // Longest waits, milliseconds: every call and quick answer, and the
    // answer to Start, where the desktop may ask the user which screen.
    int callMs = 10000;
    int startMs = 120000;
    // The bus the portal is on; empty: the session bus of the environment.
    QString busAddress;
};

class ScreenCastSession {
public:
    // The outcome of open(): a session, or why there is none (with the
    // portal's own words, when it gave any, in `detail`).
    struct Opened {
        std::unique_ptr<ScreenCastSession> session;
        ScreenCastFailure failure = ScreenCastFailure::None;
        QString detail;
    };
    // Asks the desktop for a screen; blocks until it is shared or refused,
    // or a deadline passes.
    static Opened open(const ScreenCastRequest& request);

    ~ScreenCastSession();
    ScreenCastSession(const ScreenCastSession&) = delete;
    ScreenCastSession& operator=(const ScreenCastSession&) = delete;

    // The PipeWire connection to read the stream through (pipewiresrc's
    // "fd"); owned by the session, valid while it lives.
    int pipeWireFd() const { return fd_; }
    // The stream's node (pipewiresrc's "path").
    std::uint32_t node() const { return node_; }
    // Where the shared monitor lies on the desktop, in the compositor's
    // coordinates; empty when the portal did not say. The stream's pictures
    // may be larger (a scaled output gives its pixels).
    QRect area() const { return area_; }
    // Corrects area() to where the monitor lies in the desktop's own
    // coordinates (see desktopPlace()); before the session is shared.
    void placeOnDesktop(const QRect& area) { area_ = area; }
    // The pointer is drawn into the pictures.
    bool pointerShown() const { return pointerShown_; }
    // The token that restores this choice next time; empty when the portal
    // gave none (a version without them, or the user chose not to keep it).
    QString restoreToken() const { return restoreToken_; }
    // Milliseconds Start took to answer.
    qint64 startMs() const { return startMs_; }
    // The desktop ended the sharing (the user stopped it, say): the stream
    // gives no more pictures.
    bool closed() const;

    struct Private;

private:
    explicit ScreenCastSession(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
    int fd_ = -1;
    std::uint32_t node_ = 0;
    QRect area_;
    bool pointerShown_ = false;
    QString restoreToken_;
    qint64 startMs_ = 0;
};

} // namespace platform::capture
