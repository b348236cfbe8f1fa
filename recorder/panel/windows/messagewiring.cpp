#include "recorder/panel/windows/messagewiring.h"

#include "platform/bus/windowbus.h"
#include "platform/desktop/hotkeys.h"
#include "recorder/audio/leveltest.h"
#include "recorder/control/recordingcontrol.h"
#include "recorder/core/messages.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/trace.h"
#include "recorder/core/windows/mainwindow.h"
#include "recorder/panel/windows/maindlg.h"
#include "recorder/region/windows/regionpanel.h"

#include <memory>

namespace recorder {
namespace {

std::unique_ptr<platform::HotKeys> g_hotKeys; // UI thread only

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
