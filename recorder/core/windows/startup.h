#pragma once
// The recorder's life from process start to the main panel on screen.

#include <QStringList>

#include <functional>

namespace recorder {

// The start-up checks that need no windows, steps 1 to 9: version, command
// line, program folder as working directory, thumb-drive check, settings,
// single instance. Returns false when the program must not go on (a message
// has been shown). `arguments` excludes the program name.
bool prepareStartup(const QStringList& arguments);

class MainWindow;

// The whole program; returns the process exit code. `wireWindows` connects
// the frame to the handlers and the panel before the frame is created.
int runRecorder(int argc, char** argv, const std::function<void(MainWindow&)>& wireWindows);

} // namespace recorder
