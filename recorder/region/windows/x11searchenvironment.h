#pragma once
// What MotionSearch reaches on the running desktop: the work area of the
// monitor to search (X11), screen copies from the capture back-end with this
// program's own windows blanked out, the warning box, and the result posted
// to the panel as "Clonvy message". Made and used on the search's own thread.

#include "recorder/region/motionsearch.h"

#include "platform/capture/capturebackend.h"
#include "platform/desktop/x11desktop.h"

#include <memory>
#include <optional>

namespace recorder {

class X11SearchEnvironment : public MotionSearchEnvironment {
public:
    // `secondMonitorWork`: the work area of the second monitor from the
    // screen set-up; `scale` divides X11 (device) pixels into logical ones;
    // `backend` makes the screen copier.
    X11SearchEnvironment(
        const ScreenRect& secondMonitorWork, float widthScale, float heightScale,
        platform::capture::CaptureBackend& backend = platform::capture::captureBackend());

    ScreenRect searchArea(int monitorSetting) override;
    int capture(const ScreenRect& area, ScreenFrame& frame) override;
    void sleep(int milliseconds) override;
    void warn(const QString& text) override;
    void report(qint64 code) override;
    void trace(const QString& line) override;

    // Searches this work area (device pixels) in every pass, whatever
    // `Monitor` says: the monitor that holds the picked window.
    void setSearchWork(const ScreenRect& work) { fixedWork_ = work; }

    // Whether this program's windows are blanked out of the copies (on by
    // default; a benchmark that plays its own video turns it off).
    void setMaskOwnWindows(bool mask) { maskOwn_ = mask; }

private:
    platform::X11Desktop desktop_;
    std::unique_ptr<platform::capture::ScreenCopier> copy_; // null: the back-end has none
    ScreenRect secondWork_;
    std::optional<ScreenRect> fixedWork_;
    float widthScale_;
    float heightScale_;
    bool maskOwn_ = true;
};

// The work area of the primary monitor (device pixels); the whole primary
// monitor when the desktop names no work area on it.
ScreenRect primaryWorkArea(platform::X11Desktop& desktop);

} // namespace recorder
