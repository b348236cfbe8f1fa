#pragma once
// The recorder running in a world of its own, driven only from outside: its
// bus messages, its Settings.ini, its trace and the files it leaves in the
// recording folder.

#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

namespace testsupport {

// A recorder with a video playing in its capture area and the test desktop's
// tone in the speakers.
class RunningRecorder {
public:
    static inline const QString kFrame = QStringLiteral("Pellora Video");
    static inline const QString kPanel = QStringLiteral("Tarvo");

    // How far the constructor waits: until the panel has started (`ready`
    // says whether it did), or only until the panel's window is there.
    enum class Wait { PanelStarted, PanelWindow };

    // `extra`: settings of the test, in place before the recorder starts;
    // `answers`: the recorder's answers to its message boxes and questions.
    explicit RunningRecorder(std::initializer_list<std::pair<const char*, QString>> extra = {},
                             const QStringList& answers = {}, Wait wait = Wait::PanelStarted);
    ~RunningRecorder();
    RunningRecorder(const RunningRecorder&) = delete;
    RunningRecorder& operator=(const RunningRecorder&) = delete;

    QString settingsPath() const { return world.dataFolder() + QStringLiteral("/Settings.ini"); }
    QString recordingFolder() const { return world.root() + QStringLiteral("/recordings"); }
    QString tracePath() const { return world.root() + QStringLiteral("/trace.log"); } // the world's
    QByteArray trace() const { return TempWorld::readFile(tracePath()); }

    // Rewrites key lines of Settings.ini (the recorder reads it at each start).
    void set(std::initializer_list<std::pair<const char*, QString>> values);

    // The record/stop request of the hot key, as the panel receives it.
    void recordKey();
    void pauseKey();
    // The status lines shown so far.
    QStringList statusLines() const;
    QStringList recordings() const;
    bool recordingRuns() const { return trace().count("RUNNING") > runsSeen; }

    TempWorld world;
    std::unique_ptr<PlayingVideo> video;
    std::unique_ptr<ProgramRunner> recorder;
    bool ready = false;
    int runsSeen = 0;
};

// Rewrites key lines of the Settings.ini at `path` ("xTop: " and its value),
// adding the keys it does not have.
void setSettings(const QString& path,
                 std::initializer_list<std::pair<const char*, QString>> values);

// Waits for a number of seconds while handling events.
void waitSeconds(double seconds);

// Presses once and waits up to `milliseconds` for the press's effect: every
// press is acted on, so a second one would undo the first.
bool pressAndWait(const std::function<void()>& press, const std::function<bool()>& effect,
                  int milliseconds = 30000);

} // namespace testsupport
