#pragma once
// The commands of the recordings list that work on its rows: play, rename,
// delete, the folders and the MPEG player. Each reads the recording folder
// from the settings and the chosen rows, shows its own messages, and says
// what the list must do next. The desktop is reached through the shell
// they are given. UI thread.

#include "recorder/recordings/recordingrows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace recorder {

class RecordingsShell;

// What the list does after a command.
struct ListOutcome {
    bool closeList = false;   // the list closes
    bool refill = false;      // the rows are read again from the folder
    bool rowsChanged = false; // a row's text changed in place
    bool showDvdProgress = false;
};

// "Play File " and a double click on a row.
ListOutcome playFile(RecordingsShell& shell, const RecordingRows& rows);
// "Change File Name": `askName` shows the rename dialog with the current
// name and gives the new one, or nullopt for Cancel.
ListOutcome changeFileName(RecordingRows& rows,
                           const std::function<std::optional<QString>(const QString&)>& askName);
ListOutcome deleteFiles(const RecordingRows& rows);
ListOutcome openStorageFolder(RecordingsShell& shell);
ListOutcome openStillFolder(RecordingsShell& shell);
ListOutcome openMpegPlayer(RecordingsShell& shell, const RecordingRows& rows);

// The file the MPEG player is given: the first chosen row whose name ends in
// ".mpg" or ".MPG"; empty when there is none.
QString mpegPlayerFile(const RecordingRows& rows);
// The player's arguments for that file (none without one).
QStringList mpegPlayerArguments(const QString& file);

// Most characters a new name keeps.
inline constexpr int kMaxNewNameLength = 2047;

} // namespace recorder
