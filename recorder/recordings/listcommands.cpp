/*
 * Carries out the recordings list's row commands on the recording folder from the settings. Each
 * command takes the first chosen row or all chosen rows from RecordingRows, opens files and
 * programs through the shell, and returns a ListOutcome for the list to act on. No command keeps
 * state of its own; playFile writes the played path to the shared recordingState().
 */
#include "recorder/recordings/listcommands.h"

#include "platform/core/messagebox.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/trace.h"
#include "recorder/recordings/recordingsshell.h"

#include <QFile>

namespace recorder {
namespace {

QString inFolder(const QString& name) {
    return settings().RecordingFolder + u'/' + name;
}

void noItems() {
    platform::messageBox(QStringLiteral("No items selected"));
}

} // namespace

ListOutcome playFile(RecordingsShell& shell, const RecordingRows& rows) {
    const int row = rows.firstChosen();
    if (row < 0) {
        noItems();
        return {};
    }
    // The path is stored in the shared recording state before opening, so it holds the last played
    // file even when opening fails.
    QString& path = recordingState().RecordingPath;
    path = inFolder(rows.rows[size_t(row)].entry.name);
    shell.setPanelStatus(QStringLiteral("Play: %1").arg(path.section(u'/', -1)));
    // The fallbacks go in order: the shell's open, then Windows Media Player from the Program
    // Files folder with the path, then the recording folder alone. The list closes in every case.
    if (!shell.open(path)) {
        const QString player =
            settingsStore().ProgramFilesFolder + QStringLiteral("/Windows Media Player/wmplayer");
        if (!shell.start(player, {path}))
            shell.open(settings().RecordingFolder);
    }
    ListOutcome out;
    out.closeList = true;
    return out;
}

ListOutcome changeFileName(RecordingRows& rows,
                           const std::function<std::optional<QString>(const QString&)>& askName) {
    const int row = rows.firstChosen();
    if (row < 0) {
        noItems();
        return {};
    }
    RecordingEntry& entry = rows.rows[size_t(row)].entry;
    const std::optional<QString> answer = askName(entry.name);
    if (!answer)
        return {};
    // A longer answer is cut to kMaxNewNameLength characters before the checks.
    const QString newName = answer->left(kMaxNewNameLength);
    // The new name stays a file of the recording folder and never replaces
    // another file there.
    const bool usable = !newName.isEmpty() && !newName.contains(u'/') &&
                        newName != QStringLiteral(".") && newName != QStringLiteral("..");
    if (!usable || !QFile::rename(inFolder(entry.name), inFolder(newName))) {
        platform::messageBox(QStringLiteral("Could not rename file"));
        return {};
    }
    // The row's name changes only after the rename succeeded, and the list redraws that row in
    // place.
    entry.name = newName;
    ListOutcome out;
    out.rowsChanged = true;
    return out;
}

ListOutcome deleteFiles(const RecordingRows& rows) {
    const std::vector<int> chosen = rows.chosen();
    if (chosen.empty()) {
        noItems();
        return {};
    }
    if (platform::messageBox(
            QStringLiteral("Permanently delete %1 file(s) ?").arg(int(chosen.size())),
            platform::MB_YESNO) != platform::IDYES)
        return {};
    // A file that cannot be removed is only traced. The rest are still tried, and the list is read
    // again either way.
    for (int row : chosen)
        if (!QFile::remove(inFolder(rows.rows[size_t(row)].entry.name)))
            DebugTrace(QStringLiteral("Cannot delete %1").arg(rows.rows[size_t(row)].entry.name));
    ListOutcome out;
    out.refill = true;
    return out;
}

ListOutcome openStorageFolder(RecordingsShell& shell) {
    shell.open(settings().RecordingFolder);
    return {};
}

ListOutcome openStillFolder(RecordingsShell& shell) {
    shell.open(settingsStore().StillFolder);
    // Unlike the storage folder, opening the still folder also closes the list.
    ListOutcome out;
    out.closeList = true;
    return out;
}

QString mpegPlayerFile(const RecordingRows& rows) {
    for (int row : rows.chosen()) {
        const QString& name = rows.rows[size_t(row)].entry.name;
        // Names of four characters or fewer are passed over, so a bare .mpg never matches. The
        // tail test is exact: clip.mpg and CLIP.MPG match, but clip.Mpg does not.
        if (name.size() <= 4)
            continue;
        const QString tail = name.right(4);
        if (tail == QStringLiteral(".mpg") || tail == QStringLiteral(".MPG"))
            return inFolder(name);
    }
    return {};
}

QStringList mpegPlayerArguments(const QString& file) {
    return file.isEmpty() ? QStringList() : QStringList{file};
}

ListOutcome openMpegPlayer(RecordingsShell& shell, const RecordingRows& rows) {
    const std::string_view file = outsideProgram(OutsideProgramId::MpegPlayer).file;
    const QString program = QString::fromUtf8(file.data(), qsizetype(file.size()));
    // With no .mpg among the chosen rows the player starts without arguments, and a failed start
    // is only traced.
    if (!shell.start(program, mpegPlayerArguments(mpegPlayerFile(rows))))
        DebugTrace(QStringLiteral("Cannot start the MPEG player"));
    return {};
}

} // namespace recorder
