#pragma once
// The scheduler's command line: "-name value" (or "/name value") pairs,
// names exact; "min" takes no value. At most twenty parameters are looked at.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace scheduler {

inline constexpr int kMaxParameters = 20;
// The recorder window sent to when "w" is not given.
inline constexpr char kFallbackRecorderTitle[] = "Quillet";
// What the recorder's own frame is titled.
inline constexpr char kRecorderFrameTitle[] = "Pellora Video";

struct Parameters {
    QString recorderTitle;  // "w", at most 255 characters
    QByteArray file;        // "file": the editor's name, at most 4,499 characters
    QByteArray pos;         // "pos": the editor's window text, at most 4,499 characters
    bool minimise = false;  // "min"
    int format = 0;         // "fmt": the recorder's output format
    QByteArray duration;    // "dur": "hh:mm:ss", at most 19 characters
    QString scheduleFolder; // "dir", at most 999 characters
    bool anyGiven = false;  // the command line held at least one parameter
};

// Texts are taken as the 8-bit text the recorder passes.
Parameters parseParameters(const QStringList& arguments);

// Fills what a start without parameters leaves open: the recorder's frame
// title, and the recorder's data folder `recorderDataFolder` when it exists,
// else the program folder (where a recorder run from a removable drive keeps
// its data).
void completeParameters(Parameters& p, const QString& recorderDataFolder,
                        const QString& programFolder);

// The recorder's per-user data folder.
QString recorderDataFolder();

} // namespace scheduler
