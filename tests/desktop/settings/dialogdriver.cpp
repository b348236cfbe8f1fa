/*
 * Feeds real pointer input to widgets through the XTest extension and watches the X desktop for
 * windows that are shown and settled. clickAt turns a widget-local point into screen coordinates
 * and sends a move, a press and a release of button 1 on a connection of its own; click only
 * chooses the point. whenShown polls the active modal widget from a timer parented to qApp, so the
 * polling keeps running inside a dialog's own exec loop and the action runs from there. screenshot
 * waits for the frame the desktop reports to stop changing, then grabs that screen area into a
 * PNG.
 */
#include "dialogdriver.h"

#include "platform/core/pumpwait.h"
#include "platform/desktop/x11desktop.h"
#include "tests/support/programrunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace settingstest {
namespace {

// Opens a connection to the default display and closes it on scope exit; callers must still check
// it for errors.
struct XConnection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~XConnection() { xcb_disconnect(c); }
};

// Each fake event is sent checked and waited on, so it reaches the server before the next one; an
// error reply is freed and ignored. Coordinates are cut to 16 bits.
void fake(xcb_connection_t* c, xcb_window_t root, uint8_t type, uint8_t detail, const QPoint& at) {
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, detail, XCB_CURRENT_TIME, root,
                                                         int16_t(at.x()), int16_t(at.y()), 0));
    std::free(error);
}

} // namespace

void clickAt(QWidget* w, const QPoint& local) {
    const QPoint at = w->mapToGlobal(local);
    XConnection x;
    // With no reachable display the click is dropped without a report.
    if (xcb_connection_has_error(x.c))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    // Move first so the press lands at the point, not wherever the pointer was.
    fake(x.c, root, XCB_MOTION_NOTIFY, 0, at);
    fake(x.c, root, XCB_BUTTON_PRESS, 1, at);
    fake(x.c, root, XCB_BUTTON_RELEASE, 1, at);
    xcb_flush(x.c);
}

void click(QWidget* w) {
    // A check box or radio button answers only on its mark and text, which
    // sit at its left end when the layout stretches it.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        clickAt(w, QPoint(8, w->height() / 2));
    else
        clickAt(w, w->rect().center());
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    return testsupport::waitUntil(condition, milliseconds);
}

bool waitMapped(QWidget* w, int milliseconds) {
    platform::X11Desktop desktop;
    return waitFor(
        [&] { return w->isVisible() && desktop.describe(platform::XWindow(w->winId())).viewable; },
        milliseconds);
}

void whenShown(const QString& title, std::function<void(QWidget*)> action, bool* missed,
               int milliseconds) {
    *missed = true;
    auto* poll = new QTimer(qApp);
    auto started = std::make_shared<qint64>(0);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        *started += 50;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowTitle() == title && modal->isVisible()) {
            platform::X11Desktop desktop;
            if (!desktop.describe(platform::XWindow(modal->winId())).viewable)
                return;
            // Stopped before the action, which pumps events itself, so this tick cannot fire again
            // meanwhile.
            poll->stop();
            poll->deleteLater();
            *missed = false;
            // Let the window manager finish placing it before pointing at it.
            platform::pumpWait(200);
            action(modal);
            return;
        }
        // Giving up leaves *missed true.
        if (*started > milliseconds) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

QString screenshot(QWidget* w, const QString& name) {
    // The window manager's frame, title bar included, once it has settled.
    platform::X11Desktop desktop;
    QRect frame;
    // Settled means non-empty, the same as on the previous poll, and taller than the widget so the
    // title bar is included; after the default timeout the last frame read is used anyway.
    waitFor([&] {
        const QRect now = desktop.describe(platform::XWindow(w->winId())).frame;
        const bool settled = !now.isEmpty() && now == frame && now.height() > w->height();
        frame = now;
        platform::pumpWait(50);
        return settled;
    });
    w->repaint();
    platform::pumpWait(100);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull())
        return {};
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/settings-shots");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    return shot.save(path) ? path : QString();
}

} // namespace settingstest
