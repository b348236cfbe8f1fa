#pragma once
// The Wayland back-end: the screen as the desktop shares it through its
// ScreenCast portal, read from the PipeWire stream the portal opens. The
// screen and still sources are PipeWireScreenSource, the copies come from
// PipeWireScreenCopier; all of them share one SharedScreen, so the desktop
// asks the user (when it asks at all) once, and the restore token kept in
// the data folder spares the question next time.
//
// What the portal cannot give: other programs' windows (a Wayland desktop
// keeps them to itself) and a window followed by its id. When the desktop
// refuses or fails, no source is made and failureText() says why.

#include "platform/capture/capturebackend.h"
#include "platform/capture/sharedscreen.h"

#include <atomic>
#include <memory>

namespace platform::capture {

class WaylandCaptureBackend : public CaptureBackend {
public:
    explicit WaylandCaptureBackend(SharedScreenSettings settings = {});

    QString name() const override;
    bool supports(CaptureFeature feature) const override;
    QStringList elementFactories() const override;
    // Opens the shared screen's session when none is held (blocking until
    // the desktop answers); null when it refuses (failureText()).
    std::unique_ptr<ScreenSource> makeScreenSource(GstBin* bin) override;
    GstElement* makeStillSource(GstBin* bin, const QRect& area, int framesPerSecond) override;
    // Opens the session on a thread of its own, so that the application's
    // event loop runs while the desktop asks its user; the hold keeps it,
    // and the session the copies read (without the pointer) too.
    void prepare(bool pointer, std::function<void(ScreenHold)> ready) override;
    // A PipeWireScreenCopier; its session is opened at its first copy.
    std::unique_ptr<ScreenCopier> makeCopier() override;
    QString failureText() const override;

    SharedScreen& screen() { return *screen_; }

private:
    std::shared_ptr<SharedScreen> screen_;
    // Why the last source could not be made; written by whoever makes one.
    std::atomic<ScreenCastFailure> failure_{ScreenCastFailure::None};
};

} // namespace platform::capture
