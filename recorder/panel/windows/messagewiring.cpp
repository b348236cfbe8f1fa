#include "recorder/panel/windows/messagewiring.h"

#include "platform/bus/windowbus.h"
#include "platform/capture/capturebackend.h"
#include "platform/desktop/globalshortcuts.h"
#include "platform/desktop/hotkeys.h"
#include "recorder/audio/leveltest.h"
#include "recorder/control/recordingcontrol.h"
#include "recorder/core/desktopnotes.h"
#include "recorder/core/messages.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/trace.h"
#include "recorder/core/windows/mainwindow.h"
#include "recorder/panel/windows/maindlg.h"
#include "recorder/region/windows/regionpanel.h"

#include <memory>

namespace recorder {
namespace {

std::unique_ptr<platform::HotKeys> g_hotKeys;                 // UI thread only
std::unique_ptr<platform::GlobalShortcuts> g_globalShortcuts; // UI thread only
bool g_desktopBound = false; // the global shortcuts deliver the hot keys; UI thread only

// The panel's hot keys: their ids, what they do, their combination.
struct PanelHotKey {
    int id;
    const char* name; // the desktop's name for it
    const char* description;
    unsigned modifiers;
    unsigned virtualKey;
};
constexpr PanelHotKey kPanelHotKeys[] = {
    {kHotKeyRecordStop, "record-stop", "Start or stop a recording", platform::MOD_CONTROL,
     platform::VK_F12},
    {kHotKeyPause, "pause", "Pause or resume the recording", platform::MOD_CONTROL,
     platform::VK_F11},
};

// A press of a hot key, however it came: to the panel as WM_HOTKEY.
void deliverHotKey(int id, qint64 lParam) {
    const QString panel =
        QString::fromUtf8(titles::kPanel.data(), qsizetype(titles::kPanel.size()));
    platform::sendMessage(panel, platform::WM_HOTKEY, id, lParam);
}

// On a Wayland desktop X key grabs reach the program only while one of its
// own X windows has the focus: the hot keys are bound through the desktop's
// global shortcuts as well, where it has them. Once they are, the grabs go,
// so that no press counts twice; otherwise they stay for that focus, and
// the user is told once what works instead.
void bindDesktopHotKeys() {
    if (g_globalShortcuts)
        return;
    QList<platform::GlobalShortcut> shortcuts;
    for (const PanelHotKey& k : kPanelHotKeys)
        shortcuts.append({QLatin1String(k.name), QLatin1String(k.description),
                          platform::shortcutTrigger(k.modifiers, k.virtualKey)});
    g_globalShortcuts = std::make_unique<platform::GlobalShortcuts>(
        shortcuts,
        [](const QString& name) {
            for (const PanelHotKey& k : kPanelHotKeys)
                if (name == QLatin1String(k.name))
                    deliverHotKey(k.id, platform::hotKeyLParam(k.modifiers, k.virtualKey));
        },
        [](platform::GlobalShortcuts::Outcome outcome, const QString& detail) {
            DebugTrace(QStringLiteral("Hot keys: the desktop's global shortcuts %1 (%2)")
                           .arg(platform::globalShortcutsOutcomeName(outcome), detail));
            if (outcome == platform::GlobalShortcuts::Outcome::Bound) {
                g_desktopBound = true;
                if (g_hotKeys)
                    for (const PanelHotKey& k : kPanelHotKeys)
                        g_hotKeys->unregisterHotKey(k.id);
                return;
            }
            desktopNotes().sayOnce(
                DesktopLack::HotKeys,
                hotKeysNote(outcome == platform::GlobalShortcuts::Outcome::Refused));
        });
}

// What the message handlers ask of the frame's panel, when it has one. A
// child of the frame: it goes with it.
class FrameRoutes final : public QObject, public MessageRoutes {
public:
    explicit FrameRoutes(MainWindow& frame) : QObject(&frame), frame_(frame), dispatcher_(*this) {}

    MessageDispatcher& dispatcher() { return dispatcher_; }

    bool panelExists() const override { return frame_.panel() != nullptr; }
    void setStatusText(const QString& text) override {
        if (MainDlg* p = panel())
            p->setStatusText(text);
    }
    void takeRequests() override {
        if (MainDlg* p = panel())
            p->takeRequestsSoon();
    }
    void closePanel() override {
        if (FramePanel* p = frame_.panel())
            p->closePanel();
    }
    void recordOrStop() override {
        if (MainDlg* p = panel())
            p->recordingControl().recordToggle();
    }
    void playLast() override {
        if (MainDlg* p = panel())
            p->playLast();
    }
    // The settings dialog takes the requested name when it opens.
    void setRecordingName(const QString&) override {}
    void levelUpdate(qint64 wParam, qint64 lParam) override {
        audio::onLevelUpdate(wParam, lParam);
    }
    void recordStopPause(qint64 wParam, qint64 lParam) override {
        if (MainDlg* p = panel())
            p->recordingControl().onRecordStopPause(wParam, lParam);
    }
    void detectionResult(qint64 wParam, qint64 lParam) override {
        if (MainDlg* p = panel())
            p->region().onDetectionResult(wParam, lParam);
    }

private:
    // The maker below makes every panel the frame has.
    MainDlg* panel() const { return static_cast<MainDlg*>(frame_.panel()); }

    MainWindow& frame_;
    MessageDispatcher dispatcher_;
};

} // namespace

void installMessageRoutes(MainWindow& frame) {
    registerMessages();
    MessageDispatcher* messages = &(new FrameRoutes(frame))->dispatcher();
    frame.setMessageRoute([messages](platform::MessageId message, qint64 wParam, qint64 lParam) {
        return messages->routeFrameMessage(message, wParam, lParam);
    });
    frame.setCopyDataRoute([messages](qint64 wParam, const QByteArray& data) {
        return messages->onCopyData(wParam, data);
    });
    frame.setPanelMaker([messages](QWidget* parent) { return new MainDlg(parent, *messages); });
}

bool registerPanelHotKeys() {
    if (!g_hotKeys)
        g_hotKeys = std::make_unique<platform::HotKeys>(deliverHotKey);
    if (platform::capture::currentSessionKind() == platform::capture::SessionKind::Wayland)
        bindDesktopHotKeys();
    // The desktop delivers them: no grabs besides.
    if (g_desktopBound)
        return true;
    const bool stop =
        g_hotKeys->registerHotKey(kHotKeyRecordStop, platform::MOD_CONTROL, platform::VK_F12);
    const bool pause =
        g_hotKeys->registerHotKey(kHotKeyPause, platform::MOD_CONTROL, platform::VK_F11);
    if (!stop || !pause)
        DebugTrace(
            QStringLiteral("Hot keys: Ctrl+F12 %1, Ctrl+F11 %2")
                .arg(stop ? QStringLiteral("registered") : QStringLiteral("not registered"),
                     pause ? QStringLiteral("registered") : QStringLiteral("not registered")));
    return stop && pause;
}

void unregisterPanelHotKeys() {
    g_globalShortcuts.reset();
    g_desktopBound = false;
    g_hotKeys.reset();
}

} // namespace recorder
