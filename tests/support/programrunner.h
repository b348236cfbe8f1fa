#pragma once
// Starting the shipped programs from the build's program folder in a test
// world, and waiting on conditions with a bounded time.

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace testsupport {

class TempWorld;

// The build's program folder (build/bin).
QString builtProgramFolder();
// A compiled program: an executable file (not a link) that starts as ELF.
bool isElfProgram(const QFileInfo& info);

// A program started for a test; killed when the runner goes away.
class ProgramRunner {
public:
    ProgramRunner(const QString& program, const QStringList& arguments, const TempWorld& world);
    ~ProgramRunner();

    QProcess& process() { return *process_; }
    bool running() const;
    // Waits for the program to end; its exit code, or -1 on time-out.
    int waitForExit(int milliseconds);
    QString output() const;

private:
    std::unique_ptr<QProcess> process_;
};

// Polls `condition` (while handling events) until it holds or time runs out.
bool waitUntil(const std::function<bool()>& condition, int milliseconds);

} // namespace testsupport

namespace testsupport {

// A video playing on screen in a borderless window at `where` (ffplay of a
// moving test picture), for the duration of a test.
class PlayingVideo {
public:
    explicit PlayingVideo(int left, int top, int width, int height, int framesPerSecond = 30);
    ~PlayingVideo();
    PlayingVideo(const PlayingVideo&) = delete;
    PlayingVideo& operator=(const PlayingVideo&) = delete;
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

} // namespace testsupport
