#include "platform/capture/capturebackend.h"

#include "platform/capture/waylandbackend.h"
#include "platform/capture/x11backend.h"
#include "platform/desktop/x11desktop.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform::capture {

GstElement* stillOutput(ScreenSource* source, const QRect& area, int framesPerSecond) {
    if (!source)
        return nullptr;
    ScreenSourceSettings settings;
    settings.area = area;
    settings.framesPerSecond = framesPerSecond;
    settings.pointer = true;
    source->apply(settings);
    return source->output();
}

void flipRows(const std::uint8_t* topDown, int w, int h, std::uint32_t* bottomUp) {
    const std::size_t rowBytes = std::size_t(w) * 4;
    for (int r = 0; r < h; ++r)
        std::memcpy(bottomUp + std::size_t(r) * std::size_t(w),
                    topDown + std::size_t(h - 1 - r) * rowBytes, rowBytes);
}

void blankMasked(const QRect& area, std::uint32_t* bottomUp, const QVector<QRect>& masked) {
    const int w = area.width();
    for (const QRect& m : masked) {
        const QRect part = m.intersected(area);
        if (part.isEmpty())
            continue;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::uint32_t* row = bottomUp + std::size_t(area.bottom() - y) * std::size_t(w);
            std::fill(row + (part.left() - area.left()), row + (part.right() - area.left() + 1),
                      0u);
        }
    }
}

SessionKind sessionKind(const QString& sessionType, const QString& waylandDisplay,
                        const QString& display) {
    // The session manager's word first; without it (a terminal, a remote
    // shell, a bare X server) the displays that are set.
    if (sessionType == QLatin1String("wayland"))
        return SessionKind::Wayland;
    if (sessionType == QLatin1String("x11"))
        return SessionKind::X11;
    if (!waylandDisplay.isEmpty())
        return SessionKind::Wayland;
    if (!display.isEmpty())
        return SessionKind::X11;
    return SessionKind::None;
}

SessionKind currentSessionKind() {
    return sessionKind(qEnvironmentVariable("XDG_SESSION_TYPE"),
                       qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
}

SessionKind forcedSessionKind(const QString& switchValue, SessionKind session, bool* known) {
    const QString value = switchValue.trimmed().toLower();
    if (known)
        *known =
            value.isEmpty() || value == QLatin1String("x11") || value == QLatin1String("wayland");
    if (value == QLatin1String("x11"))
        return SessionKind::X11;
    if (value == QLatin1String("wayland"))
        return SessionKind::Wayland;
    return session;
}

SessionKind currentCaptureKind() {
    return forcedSessionKind(qEnvironmentVariable("PELLORA_CAPTURE"), currentSessionKind());
}

std::unique_ptr<CaptureBackend> chooseCaptureBackend(SessionKind session,
                                                     const CaptureOptions& options) {
    switch (session) {
    case SessionKind::X11:
        return std::make_unique<X11CaptureBackend>();
    case SessionKind::Wayland: {
        // The compositor's own screen, through its ScreenCast portal: its X
        // server shows only the programs that run on it.
        SharedScreenSettings settings;
        settings.tokenFile = options.restoreTokenFile;
        // The desktop's coordinates are those its X server gives its
        // windows, the capture rectangle among them.
        settings.monitors = [] {
            QVector<QRect> rects;
            platform::X11Desktop desktop;
            if (desktop.ok())
                for (const platform::MonitorInfo& m : desktop.monitors())
                    rects.append(m.rect);
            return rects;
        };
        return std::make_unique<WaylandCaptureBackend>(std::move(settings));
    }
    case SessionKind::None:
        // No screen at all: the X11 back-end's sources and copies fail the
        // way a recording without a display always has.
        return std::make_unique<X11CaptureBackend>();
    }
    return std::make_unique<X11CaptureBackend>();
}

namespace {

std::mutex& inUseMutex() {
    static std::mutex m;
    return m;
}

// Lives as long as the process: filters and copiers made from it may be
// dropped by static objects at exit.
CaptureBackend*& inUse() {
    static CaptureBackend* backend = nullptr;
    return backend;
}

} // namespace

bool useCaptureBackend(std::unique_ptr<CaptureBackend> backend) {
    if (!backend)
        return false;
    std::lock_guard lock(inUseMutex());
    if (inUse())
        return false;
    inUse() = backend.release();
    return true;
}

CaptureBackend& captureBackend() {
    std::lock_guard lock(inUseMutex());
    if (!inUse())
        inUse() = chooseCaptureBackend(currentCaptureKind()).release();
    return *inUse();
}

} // namespace platform::capture
