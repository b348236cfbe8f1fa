#pragma once
// The dialogs the panel opens that live in other parts of the recorder (the
// settings dialog, the recordings list, the option and welcome dialogs). The
// panel is handed them when it is made (see makePanelDialogs). UI thread
// only.

#include <QString>

class QWidget;

namespace recorder {

// Each opener shows its dialog over `panel` and returns true; false means
// this program has no such dialog, and the panel says so in its status line
// (unavailableDialogText).
class PanelDialogs {
public:
    virtual ~PanelDialogs() = default;
    virtual bool settings(QWidget* panel) = 0;          // template 263
    virtual bool recordingsList(QWidget* panel) = 0;    // the saved recordings
    virtual bool detectionMode(QWidget* panel) = 0;     // template 142
    virtual bool welcome(QWidget* panel) = 0;           // template 403
    virtual bool otherWelcome(QWidget* panel) = 0;      // template 415
    virtual bool backgroundModeOff(QWidget* panel) = 0; // the settings dialog's command
};

// "<what> is not available in this version".
QString unavailableDialogText(const QString& what);

} // namespace recorder
