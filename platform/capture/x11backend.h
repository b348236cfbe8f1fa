#pragma once
// The X11 back-end: the screen and still sources read the X screen with
// ximagesrc, and the screen copies come from the X server (MIT-SHM when the
// server has it, a plain image request otherwise).

#include "platform/capture/capturebackend.h"

namespace platform {
class X11Desktop;
}

namespace platform::capture {

class X11CaptureBackend : public CaptureBackend {
public:
    QString name() const override;
    bool supports(CaptureFeature feature) const override;
    QStringList elementFactories() const override;
    std::unique_ptr<ScreenSource> makeScreenSource(GstBin* bin) override;
    GstElement* makeStillSource(GstBin* bin, const QRect& area, int framesPerSecond) override;
    // An X11ScreenCopier over a connection of its own.
    std::unique_ptr<ScreenCopier> makeCopier() override;
};

// Copies of an area of the X screen, root coordinates.
class X11ScreenCopier : public ScreenCopier {
public:
    // Over a connection of its own.
    X11ScreenCopier();
    // Over the connection of `desktop`, which outlives the copier; the same
    // thread rules apply.
    explicit X11ScreenCopier(X11Desktop& desktop);
    ~X11ScreenCopier() override;
    X11ScreenCopier(const X11ScreenCopier&) = delete;
    X11ScreenCopier& operator=(const X11ScreenCopier&) = delete;

    int copy(const QRect& area, std::uint32_t* bottomUp,
             const QVector<QRect>& masked = {}) override;

    // Whether copies go through shared memory.
    bool sharedMemory() const;

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform::capture
