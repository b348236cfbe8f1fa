#pragma once
// Screen copies of the Wayland back-end: the shared screen's stream (without
// the pointer) runs into an app sink that keeps its latest picture; a copy
// cuts an area out of it into the bottom-up 32-bit form of ScreenCopier.
// The desktop sends a picture only when the screen changes, so the latest
// one is the screen as it is now, however old it is.
//
// The session is asked for at the first copy (which waits for the first
// picture, too), on the thread that copies; the stream runs until the
// copier goes.

#include "platform/capture/capturebackend.h"
#include "platform/capture/screencastfailure.h"

#include <memory>

namespace platform::capture {

class SharedScreen;

class PipeWireScreenCopier : public ScreenCopier {
public:
    // `firstPictureMs`: how long the first copy waits for the stream's
    // first picture.
    explicit PipeWireScreenCopier(std::shared_ptr<SharedScreen> screen, int firstPictureMs = 3000);
    ~PipeWireScreenCopier() override;
    PipeWireScreenCopier(const PipeWireScreenCopier&) = delete;
    PipeWireScreenCopier& operator=(const PipeWireScreenCopier&) = delete;

    // kScreenCopyNoContext when the desktop shares no screen (failure()
    // says why), kScreenCopyFailed when its stream gives no picture or
    // ends, kScreenCopyUnreadable for pictures of another form.
    int copy(const QRect& area, std::uint32_t* bottomUp,
             const QVector<QRect>& masked = {}) override;

    // Why the desktop shares no screen with this copier; None when it does
    // (or was not asked yet).
    ScreenCastFailure failure() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform::capture
