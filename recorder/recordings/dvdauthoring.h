#pragma once
// DVD folders from a DVD recording: the suffix test, the folder, the
// description file the authoring tool reads, starting the tool, and the
// list's DVD commands. One authoring at a time. UI thread unless said.

#include "recorder/recordings/listcommands.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace recorder {

// Where an authoring stands. DvdInProgress and DvdStop are shared with the
// monitor thread; the texts are written by the UI thread before a monitor
// starts and only read afterwards.
struct DvdState {
    std::atomic<int> DvdInProgress{-1}; // row being authored, -1 idle (monitor clears it)
    std::atomic<bool> DvdStop{false};   // set by the UI thread to stop the monitor
    QString DvdSourceName;              // the recording's file name
    QString DvdFolder;                  // <recording folder>/DVDs/<name without extension>
    QString SourcePath;                 // <recording folder>/<name>
    bool ProgressShown = false;         // the progress dialog exists (UI thread)
};
DvdState& dvdState();

// The fixed chapter marks, every ten minutes up to three hours.
inline constexpr char kDvdChapters[] =
    "0,10:00,20:00,30:00,40:00,50:00,01:00:00,01:10:00,01:20:00,01:30:00,01:40:00,01:50:00,"
    "02:00:00,02:10:00,02:20:00,02:30:00,02:40:00,02:50:00,03:00:00";

// True when the text after some dot of the name but the last, lower-cased,
// holds "dvd.mpg" (clip.DVD.MPG and a.dvd.mpg.b pass, clip.mpg does not).
bool isDvdRecordingName(const QString& name);
// `name` without everything from its last ".".
QString withoutExtension(const QString& name);
// <recording folder>/DVDs/<name without extension>.
QString dvdFolderFor(const QString& recordingFolder, const QString& name);
// The ten lines of the description file, CR LF ended, 8-bit.
QByteArray dvdDescription(const QString& dvdFolder, const QString& sourcePath);
// The description file: <data folder>/DA/dvdauth.xml.
QString dvdDescriptionPath();
// The authoring tool in the program folder, and the title its window has
// while it runs.
QString authoringToolPath();
QString authoringToolTitle();
// "NTSC" or "PAL": the TV standard the tool writes the disc's own tables in,
// from the frame height the recording declares (the DVD setting when the file
// says nothing).
QString dvdVideoFormat(const QString& sourcePath);
// The first VOB file of a DVD folder.
QString firstVobPath(const QString& dvdFolder);

// "Make DVD ISO files": authors the first chosen row.
ListOutcome makeDvdFolders(RecordingsShell& shell, const RecordingRows& rows);
// "Stop making DVD files".
ListOutcome stopMakingDvd(RecordingsShell& shell);
// "Play DVD (VOB) files" and "Open DVD folder" of the list.
ListOutcome playDvdFiles(RecordingsShell& shell, const RecordingRows& rows);
ListOutcome openDvdFolder(RecordingsShell& shell, const RecordingRows& rows);
// Ends the authoring tool when it runs (a WM_CLOSE to its window).
void closeAuthoringTool(RecordingsShell& shell);
// The progress dialog's "Play VOB file" (only when not authoring) and "Open
// DVD folder", for the recording last authored.
void playAuthoredVob(RecordingsShell& shell);
void openAuthoredDvdFolder(RecordingsShell& shell);

} // namespace recorder
