/*
 * Wires the frame and the panel to the message handlers. installMessageRoutes registers the
 * messages and sets the frame's routes and panel maker. It also fills the panel hooks with lambdas
 * that look up the panel through the frame on each call, so they do nothing while no panel exists.
 * installPanelRoutes is called on the panel's first tick. All hot keys share one file-level
 * object, created on first registration and released by unregisterPanelHotKeys.
 */
#include "recorder/panel/messagewiring.h"

#include "platform/bus/windowbus.h"
#include "platform/desktop/hotkeys.h"
#include "recorder/audio/audiocommands.h"
#include "recorder/audio/leveltest.h"
#include "recorder/core/mainwindow.h"
#include "recorder/core/messages.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/trace.h"
#include "recorder/panel/maindlg.h"

#include <memory>

namespace recorder {
namespace {

// Its callback forwards each hot key, by id, to the window titled with the panel's title as
// WM_HOTKEY.
std::unique_ptr<platform::HotKeys> g_hotKeys; // UI thread only

} // namespace

void installMessageRoutes(MainWindow& frame) {
    registerMessages();
    frame.setMessageRoute(routeFrameMessage);
    frame.setCopyDataRoute(onCopyData);

    frame.setPanelMaker([](QWidget* parent) { return new MainDlg(parent); });

    PanelHooks& hooks = panelHooks();
    MainWindow* f = &frame;
    // The maker above makes every panel the frame has.
    const auto panel = [f] { return static_cast<MainDlg*>(f->panel()); };
    hooks.panelExists = [f] { return f->panel() != nullptr; };
    hooks.setStatusText = [panel](const QString& text) {
        if (MainDlg* p = panel())
            p->setStatusText(text);
    };
    hooks.takeRequests = [panel] {
        if (MainDlg* p = panel())
            p->takeRequestsSoon();
    };
    hooks.closePanel = [f] {
        if (FramePanel* p = f->panel())
            p->closePanel();
    };
    hooks.levelUpdate = audio::onLevelUpdate;
    audio::installAudioWindowHooks();
}

void installPanelRoutes(MainDlg& panel) {
    panel.setMessageRoute(routePanelMessage);
}

bool registerPanelHotKeys() {
    // The object is created on the first call only. Later calls register the same two keys again
    // through it.
    if (!g_hotKeys) {
        g_hotKeys = std::make_unique<platform::HotKeys>([](int id, qint64 lParam) {
            const QString panel =
                QString::fromUtf8(titles::kPanel.data(), qsizetype(titles::kPanel.size()));
            platform::sendMessage(panel, platform::WM_HOTKEY, id, lParam);
        });
    }
    const bool stop =
        g_hotKeys->registerHotKey(kHotKeyRecordStop, platform::MOD_CONTROL, platform::VK_F12);
    const bool pause =
        g_hotKeys->registerHotKey(kHotKeyPause, platform::MOD_CONTROL, platform::VK_F11);
    // A trace is written only when a key fails. It reports both keys, for example Ctrl+F12
    // registered and Ctrl+F11 not, and the function then returns false.
    if (!stop || !pause)
        DebugTrace(
            QStringLiteral("Hot keys: Ctrl+F12 %1, Ctrl+F11 %2")
                .arg(stop ? QStringLiteral("registered") : QStringLiteral("not registered"),
                     pause ? QStringLiteral("registered") : QStringLiteral("not registered")));
    return stop && pause;
}

void unregisterPanelHotKeys() {
    g_hotKeys.reset();
}

} // namespace recorder
