#pragma once
// Connects the recording control to the panel: its status line and status
// window, timer 1, the screen facts, and the messages that reach the panel
// (record/stop and pause requests, the capture process's stop notice).
// UI thread only.

namespace recorder {

class MainDlg;
class RecordingControl;

void attachRecordingControl(MainDlg& panel, RecordingControl& control);

} // namespace recorder
