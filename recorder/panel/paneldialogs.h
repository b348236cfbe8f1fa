#pragma once
// The dialogs the panel opens that live in other parts of the recorder (the
// settings dialog, the recordings list, the option and welcome dialogs). The
// program sets each hook where that dialog is built; while a hook is empty
// the panel says in its status line that the dialog is not available. UI
// thread only.

#include <QString>

#include <functional>

class QWidget;

namespace recorder {

struct PanelDialogs {
    std::function<void(QWidget* panel)> settings;          // template 263
    std::function<void(QWidget* panel)> recordingsList;    // the saved recordings
    std::function<void(QWidget* panel)> detectionMode;     // template 142
    std::function<void(QWidget* panel)> welcome;           // template 403
    std::function<void(QWidget* panel)> otherWelcome;      // template 415
    std::function<void(QWidget* panel)> backgroundModeOff; // the settings dialog's command
};

PanelDialogs& panelDialogs();

// Runs `hook` when set; otherwise shows "<what> is not available in this
// version" through `status` and returns false.
bool openPanelDialog(const std::function<void(QWidget*)>& hook, QWidget* panel, const QString& what,
                     const std::function<void(const QString&)>& status);

} // namespace recorder
