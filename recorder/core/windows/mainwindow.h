#pragma once
// The recorder's frame: never visible, it owns the title "Pellora Video" that
// other programs look for, shows the splash, registers the program's filters
// and creates the main panel.

#include "platform/bus/windowbus.h"
#include "recorder/core/windows/framepanel.h"

#include <QBasicTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace recorder {

class SplashDlg;

class MainWindow : public QWidget, public platform::WindowHandler {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    bool ownsTitle() const;
    // The creation step: splash, settings, timer 1.
    void create();

    // Who makes the panel on the first tick; installed before create().
    void setPanelMaker(PanelMaker maker) { makePanel_ = std::move(maker); }
    FramePanel* panel() const { return panel_; }
    // A close request came before the panel existed: the program ends.
    bool closeRequested() const { return closeRequested_; }

    // Registered messages to the frame are handed here first; a value means
    // the message was handled. Installed by the message handlers.
    using MessageRoute = std::function<std::optional<qint64>(platform::MessageId, qint64, qint64)>;
    void setMessageRoute(MessageRoute route) { route_ = std::move(route); }
    using CopyDataRoute = std::function<qint64(qint64, const QByteArray&)>;
    void setCopyDataRoute(CopyDataRoute route) { copyDataRoute_ = std::move(route); }

    // The frame's close request.
    void requestClose();

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;
    qint64 copyData(qint64 wParam, const QByteArray& data) override;

    // The frame's own registration step, exposed for tests.
    static int filterStateFor(const QString& registered, const QString& programFolder);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void onFirstTick();
    void registerFilters();
    void onRestored();
    void restored();

    std::unique_ptr<platform::OwnedTitle> title_;
    QBasicTimer timer1_;
    PanelMaker makePanel_;
    FramePanel* panel_ = nullptr;
    bool minimized_ = false;
    bool closeRequested_ = false;
    SplashDlg* splash_ = nullptr; // while the splash shows
    MessageRoute route_;
    CopyDataRoute copyDataRoute_;
};

MainWindow* mainWindow();

} // namespace recorder
