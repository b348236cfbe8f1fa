/*
 * Starts a gst-launch-1.0 process that shows GStreamer's test bars through waylandsink, then talks
 * to sway only through swaymsg. waitUntilPlaced is the step that waits for that process to start,
 * finds its window in sway's tree by process id, moves it to `where_` and waits until sway reports
 * that exact rectangle. waitUntilSeen only reads pixels: it polls a screen copier until the
 * window's corners and the background just outside them appear.
 */
#include "waylandwindow.h"

#include "tests/support/programrunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace {

// The rectangle of the window of process `pid` in sway's tree; empty when
// there is none.
QRect windowOf(const QJsonObject& node, qint64 pid) {
    if (node.value(QStringLiteral("pid")).toInteger() == pid) {
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                     r.value(QStringLiteral("width")).toInt(),
                     r.value(QStringLiteral("height")).toInt());
    }
    // Depth first through tiled children, then floating ones, returning the first non-empty
    // rectangle found under either list.
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            if (const QRect r = windowOf(child.toObject(), pid); !r.isEmpty())
                return r;
    return {};
}

} // namespace

QByteArray swaymsg(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("swaymsg"), arguments);
    // A timeout or a nonzero exit gives empty bytes; in waitUntilPlaced that parses to an empty
    // object, where no window is found, so the wait simply tries again.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

void redrawScreen() {
    // The same colour as kBackground, so copies keep matching it after the redraw.
    swaymsg({QStringLiteral("output * bg #204060 solid_color")});
}

WaylandWindow::WaylandWindow(const QRect& where, Picture picture) : where_(where) {
    // The pictures are sized to the asked place, so sway's reported width and height can equal
    // `where_`, which waitUntilPlaced requires along with the position.
    const QString size = QStringLiteral("video/x-raw,width=%1,height=%2,framerate=30/1")
                             .arg(where.width())
                             .arg(where.height());
    QStringList pipeline{QStringLiteral("-q"), QStringLiteral("videotestsrc"),
                         QStringLiteral("is-live=true"), QStringLiteral("pattern=smpte")};
    if (picture == Picture::Moving)
        pipeline << QStringLiteral("horizontal-speed=8");
    pipeline << QStringLiteral("!") << size << QStringLiteral("!") << QStringLiteral("waylandsink");
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("gst-launch-1.0"), pipeline);
}

WaylandWindow::~WaylandWindow() {
    // Terminate first, kill only if it has not ended within 5 s, then wait again so the killed
    // process is reaped.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

bool WaylandWindow::waitUntilPlaced(int ms) {
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("gst-launch-1.0 did not start: ") + process_.errorString();
        return false;
    }
    // The id both finds the window in the tree and selects it in sway's move command.
    const qint64 pid = process_.processId();
    QRect shown;
    const auto lookUp = [&] {
        const QJsonObject tree =
            QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}))
                .object();
        shown = windowOf(tree, pid);
        return !shown.isEmpty();
    };
    if (!testsupport::waitUntil(lookUp, ms)) {
        error_ = QStringLiteral("sway shows no window of the test picture");
        return false;
    }
    // The move's answer is not checked; the following wait decides whether it took effect.
    swaymsg({QStringLiteral("[pid=%1] move absolute position %2 %3")
                 .arg(pid)
                 .arg(where_.x())
                 .arg(where_.y())});
    // Re-reads the tree on every try, so `shown` holds the last position seen for the error text.
    if (!testsupport::waitUntil([&] { return lookUp() && shown == where_; }, ms)) {
        error_ = QStringLiteral("the test picture's window is at %1,%2 %3x%4, not where asked")
                     .arg(shown.x())
                     .arg(shown.y())
                     .arg(shown.width())
                     .arg(shown.height());
        return false;
    }
    return true;
}

bool WaylandWindow::waitUntilSeen(platform::capture::ScreenCopier& copier, int ms) {
    // One pixel of background around the window.
    const QRect around = where_.adjusted(-1, -1, 1, 1);
    // One extra pixel on each side: a 640x360 window gives a 642x362 copy.
    const int w = around.width();
    const int h = around.height();
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
    // (x, y) from the top left of `around`, in the bottom-up copy.
    const auto at = [&](int x, int y) {
        // Row y from the top is stored at row h-1-y, so y = 0 reads the copy's last row.
        return pixels[std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFF;
    };
    int result = -1;
    const bool seen = testsupport::waitUntil(
        [&] {
            result = copier.copy(around, pixels.data());
            if (result != platform::capture::kScreenCopyOk)
                return false;
            // The four outer corners lie in the one-pixel frame and must be background; the four
            // inner ones are the window's own corner pixels and must not be.
            for (const QPoint outside :
                 {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
                if (at(outside.x(), outside.y()) != kBackground)
                    return false;
            for (const QPoint inside :
                 {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
                if (at(inside.x(), inside.y()) == kBackground)
                    return false;
            return true;
        },
        ms);
    if (!seen)
        error_ = QStringLiteral("the shared screen does not show the window at its place (copy "
                                "result %1)")
                     .arg(result);
    return seen;
}
