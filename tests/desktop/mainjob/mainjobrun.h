#pragma once
// Runs scripts/mainjob on this build and reads what it printed: shared by
// the main job's tests on the X11 and on the Wayland desktop.

#include <QString>
#include <QStringList>

namespace mainjobtest {

struct ScriptRun {
    int exitCode = -1;
    QString output;
};

// Runs the script with `arguments`. OUT: the --out folder of a run that
// records (its private home is in it): what a run that had to be cut off
// left running there is ended.
ScriptRun runMainJob(const QStringList& arguments, const QString& out = {});

// The text after "KEY:" on the line that starts with it.
QString printed(const QString& output, const QString& key);

// What a recording of the given format holds.
struct Recorded {
    const char* extension; // ".mp4"
    const char* videoCodec;
    const char* audioCodec;
    int block; // the frame's size is the capture size in whole blocks of this
};

// Checks (with GoogleTest expectations) that the run recorded the playing
// video as it says: the recording in the private home under `out`, its
// streams, length and frame size, the capture rectangle within 4 pixels of
// the video window, and the still picture.
void expectRecordedAsSaid(const ScriptRun& run, const QString& out, const Recorded& format);

} // namespace mainjobtest
