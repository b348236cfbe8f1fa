#pragma once
// Opening the saved-recordings list, for the main panel and the recording
// control. UI thread.

class QWidget;

namespace recorder {

class RecordingsShell;
class ViewDlg;

// Brings the open list to the focus, or creates and shows it. The main
// panel's openings pass `suppressAutoDvd`; the recording control's opening
// after a DVD recording does not, so that with MakeDVD set the list makes the
// DVD folders of the newest recording a second later. A new list is handed
// `shell`, which outlives it.
ViewDlg* openRecordingsList(RecordingsShell& shell, QWidget* parent, bool suppressAutoDvd);

} // namespace recorder
