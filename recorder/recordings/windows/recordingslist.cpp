/*
 * Keeps at most one saved-recordings list open: an existing list is restored, focused and
 * returned; otherwise a new one is created, shown and focused.
 */
#include "recorder/recordings/windows/recordingslist.h"

#include "recorder/recordings/windows/viewdlg.h"

namespace recorder {

ViewDlg* openRecordingsList(RecordingsShell& shell, QWidget* parent, bool suppressAutoDvd) {
    if (ViewDlg* open = ViewDlg::instance()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* list = new ViewDlg(shell, suppressAutoDvd, parent);
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

} // namespace recorder
