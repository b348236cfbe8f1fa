#pragma once
// The real message-box dialog: warning icon, the program's caption, modal to
// the whole program, kept above other windows.

namespace platform {

// Makes platform::messageBox show QMessageBox dialogs in this program.
void installDialogMessageBox();

} // namespace platform
