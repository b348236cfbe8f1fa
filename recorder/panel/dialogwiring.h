#pragma once
// Joins the panel to the dialogs of the other parts of the recorder: the
// settings and option dialogs, the recordings list, the audio set-up.

namespace recorder {

class MainDlg;
class RecordingControl;

void attachPanelDialogs(MainDlg& panel, RecordingControl& control);

} // namespace recorder
