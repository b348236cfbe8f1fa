#pragma once
// The folder chooser: a modal dialog that lists folders only. Under test it
// is answered from PELLORA_FOLDER_SCRIPT (platform/core/messagebox.h).

#include <QString>

class QWidget;

namespace platform {

// Asks for a folder under `title`, starting in `start`; the chosen folder,
// or an empty text when the user cancelled.
QString chooseFolder(QWidget* parent, const QString& title, const QString& start);

} // namespace platform
