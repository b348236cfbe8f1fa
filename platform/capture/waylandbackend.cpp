#include "platform/capture/waylandbackend.h"

#include "platform/capture/pipewirecopier.h"
#include "platform/capture/pipewirescreensource.h"

#include <QCoreApplication>

#include <thread>
#include <utility>

namespace platform::capture {

WaylandCaptureBackend::WaylandCaptureBackend(SharedScreenSettings settings)
    : screen_(std::make_shared<SharedScreen>(std::move(settings))) {}

QString WaylandCaptureBackend::name() const {
    return QStringLiteral("Wayland");
}

bool WaylandCaptureBackend::supports(CaptureFeature feature) const {
    switch (feature) {
    case CaptureFeature::WindowList:
    case CaptureFeature::WindowCapture:
        return false;
    case CaptureFeature::ScreenCopies:
        return true;
    }
    return false;
}

QStringList WaylandCaptureBackend::elementFactories() const {
    return {QStringLiteral("pipewiresrc"), QStringLiteral("videocrop"),
            QStringLiteral("videoscale"),  QStringLiteral("videobox"),
            QStringLiteral("videorate"),   QStringLiteral("capsfilter")};
}

std::unique_ptr<ScreenSource> WaylandCaptureBackend::makeScreenSource(GstBin* bin) {
    ScreenCastFailure failure = ScreenCastFailure::None;
    std::unique_ptr<ScreenSource> source = PipeWireScreenSource::make(
        bin, screen_, screen_->sourcePointer(), PipeWireScreenSource::Use::Recording, &failure);
    failure_ = failure;
    return source;
}

GstElement* WaylandCaptureBackend::makeStillSource(GstBin* bin, const QRect& area,
                                                   int framesPerSecond) {
    // The still picture shows the pointer, as on every desktop.
    return stillOutput(
        PipeWireScreenSource::make(bin, screen_, true, PipeWireScreenSource::Use::Still).get(),
        area, framesPerSecond);
}

void WaylandCaptureBackend::prepare(bool pointer, std::function<void(ScreenHold)> ready) {
    // The next screen source starts with this choice, and so with this session.
    screen_->setSourcePointer(pointer);
    // Detached: a program that ends while the desktop still asks must not
    // wait for the answer. The thread holds the shared screen meanwhile.
    std::thread([screen = screen_, pointer, ready = std::move(ready)]() mutable {
        // The copies (the recorder's windows leaving the picture, the motion
        // search) read the session without the pointer: it is made ready too.
        ScreenHold asked = screen->prepare(pointer);
        ScreenHold hold =
            pointer
                ? std::make_shared<std::pair<ScreenHold, ScreenHold>>(asked, screen->session(false))
                : asked;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return; // the program is ending
        QMetaObject::invokeMethod(
            app, [hold = std::move(hold), ready = std::move(ready)] { ready(hold); },
            Qt::QueuedConnection);
    }).detach();
}

std::unique_ptr<ScreenCopier> WaylandCaptureBackend::makeCopier() {
    return std::make_unique<PipeWireScreenCopier>(screen_);
}

QString WaylandCaptureBackend::failureText() const {
    return screenCastFailureText(failure_);
}

} // namespace platform::capture
