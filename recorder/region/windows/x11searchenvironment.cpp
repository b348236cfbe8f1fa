/*
 * Implements MotionSearchEnvironment on X11. It picks the work area to search (fixed, primary or
 * second monitor) and rescales it from device to logical pixels. Screen copies come from the
 * back-end's copier with this process's own windows blanked out. Warnings are shown on the
 * user-interface thread, and result codes are posted to the panel window found by its title.
 */
#include "recorder/region/windows/x11searchenvironment.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "recorder/core/messages.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/trace.h"
#include "recorder/region/searchstate.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace recorder {

ScreenRect primaryWorkArea(platform::X11Desktop& desktop) {
    const QVector<platform::MonitorInfo> monitors = desktop.monitors();
    // With no monitors listed, the root window stands in for the primary monitor.
    const QRect primary = monitors.isEmpty() ? desktop.rootRect() : monitors.first().rect;
    const QRect work = desktop.workArea().intersected(primary);
    // If the work area does not overlap the primary monitor, the intersection is empty and the
    // whole monitor is used.
    return ScreenRect::fromQRect(work.isEmpty() ? primary : work);
}

X11SearchEnvironment::X11SearchEnvironment(const ScreenRect& secondMonitorWork, float widthScale,
                                           float heightScale,
                                           platform::capture::CaptureBackend& backend)
    : copy_(backend.makeCopier()), secondWork_(secondMonitorWork), widthScale_(widthScale),
      heightScale_(heightScale) {}

ScreenRect X11SearchEnvironment::searchArea(int monitorSetting) {
    ScreenRect area;
    if (fixedWork_) {
        area = *fixedWork_;
    } else {
        const int count = int(desktop_.monitors().size());
        // A fixed work area overrides the setting; otherwise setting 1, or a single monitor, gives
        // the primary work area, and any other setting gives the second monitor's.
        area = (monitorSetting == 1 || count <= 1) ? primaryWorkArea(desktop_) : secondWork_;
    }
    // Scaling is skipped when either factor is not positive or both are 1. For example, left 1920
    // with widthScale 1.5 becomes 1280, and fractions truncate toward zero.
    if (widthScale_ > 0 && heightScale_ > 0 && (widthScale_ != 1.0f || heightScale_ != 1.0f)) {
        area.left = int(float(area.left) / widthScale_);
        area.right = int(float(area.right) / widthScale_);
        area.top = int(float(area.top) / heightScale_);
        area.bottom = int(float(area.bottom) / heightScale_);
    }
    return area;
}

int X11SearchEnvironment::capture(const ScreenRect& area, ScreenFrame& frame) {
    // Without a desktop connection or a copier, nothing is copied and kCaptureNoContext is
    // returned; otherwise the copier's own code is returned.
    if (!desktop_.ok() || !copy_)
        return kCaptureNoContext;
    // This program's windows (the panel, the markers) never count as motion.
    const QVector<QRect> own =
        maskOwn_ ? desktop_.processWindowFrames(qint64(::getpid())) : QVector<QRect>();
    return copy_->copy(area.toQRect(), frame.pixels.data(), own);
}

void X11SearchEnvironment::sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void X11SearchEnvironment::warn(const QString& text) {
    // The box is a dialog: it is shown by the user-interface thread, and the
    // search goes on to report without waiting for it.
    QCoreApplication* app = QCoreApplication::instance();
    // With no application, or when already on its thread, the box is shown directly and blocks
    // until it is closed.
    if (!app || QThread::currentThread() == app->thread()) {
        platform::messageBox(text);
        return;
    }
    QMetaObject::invokeMethod(
        app, [text] { platform::messageBox(text); }, Qt::QueuedConnection);
}

void X11SearchEnvironment::report(qint64 code) {
    const QString panel =
        QString::fromUtf8(titles::kPanel.data(), qsizetype(titles::kPanel.size()));
    // The code goes as both wParam and lParam; a failed post is only traced.
    if (!platform::postMessage(panel, messages().ClonvyMessage, code, code))
        DebugTrace(QStringLiteral("MotionSearch: the panel is gone, result %1 dropped").arg(code));
}

void X11SearchEnvironment::trace(const QString& line) {
    DebugTrace(line);
}

} // namespace recorder
