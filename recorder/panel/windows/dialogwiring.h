#pragma once
// Joins the panel to the dialogs of the other parts of the recorder: the
// settings and option dialogs, the recordings list, the audio set-up.

#include <memory>

namespace recorder {

class MainDlg;
class PanelDialogs;
class RecordingControl;

// The panel's dialog openers, made with the panel and its recording control.
std::unique_ptr<PanelDialogs> makePanelDialogs(MainDlg& panel, RecordingControl& control);

} // namespace recorder
