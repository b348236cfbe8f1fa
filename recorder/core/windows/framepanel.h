#pragma once
// The frame's side of the main panel: the frame creates the panel through a
// maker the start-up hands it, then only shows it, keeps it on top or not,
// has it take the recording requests and closes it. UI thread only.

#include <functional>

class QWidget;

namespace recorder {

class FramePanel {
public:
    virtual ~FramePanel() = default;
    // The panel's own window.
    virtual QWidget* panelWidget() = 0;
    virtual void setOnTop(bool onTop) = 0;
    // A request left in the recording state is taken at once.
    virtual void takeRequestsSoon() = 0;
    // Closes the panel for a close the caller has already confirmed; the
    // program ends.
    virtual void closePanel() = 0;
};

// Makes the panel as a child of the frame.
using PanelMaker = std::function<FramePanel*(QWidget* frame)>;

} // namespace recorder
