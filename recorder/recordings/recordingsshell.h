#pragma once
// What the saved-recordings commands ask of the desktop: opening files,
// folders and addresses, starting programs, finding windows by title and
// sending them messages. The defaults are the real ones; tests replace them.
// Set and used on the UI thread.

#include "platform/bus/windowmessages.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace recorder {

struct RecordingsShell {
    // "open" of a file, folder or address; false when it cannot be opened (a
    // local path that does not exist, or no program takes it).
    std::function<bool(const QString& target)> open;
    // Starts a program (a path, or a name in the program folder); false when
    // it cannot be started.
    std::function<bool(const QString& program, const QStringList& arguments)> start;
    std::function<bool(const QString& title)> windowExists;
    std::function<qint64(const QString& title, platform::MessageId message, qint64 wParam,
                         qint64 lParam)>
        send;
    // Starts the authoring tool hidden; false when it cannot be started.
    std::function<bool(const QString& program, const QStringList& arguments,
                       const QString& videoFormat)>
        startAuthoring;
    // Brings the converter's window forward once it shows up (a worker).
    std::function<void()> bringConverterForward;
    // The main panel's status line and play button.
    std::function<void(const QString& text)> setPanelStatus;
    std::function<void()> resetPlayButton;
    std::function<void()> redrawPanel;
};

RecordingsShell& recordingsShell();
// Puts back the real desktop behind every hook.
void resetRecordingsShell();

} // namespace recorder
