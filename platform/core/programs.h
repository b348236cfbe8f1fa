#pragma once
// Starting other programs and opening files or addresses with the desktop's
// default handler. Arguments always travel as a list, never through a shell.

#include <QString>
#include <QStringList>

namespace platform {

// How the started program should first show its window. Our own programs
// read it from PELLORA_SHOW ("normal", "minimized", "hidden").
enum class ShowCommand { Normal, Minimized, Hidden };

struct StartResult {
    bool started = false;
    qint64 pid = 0;
    QString error;
    // What the shell call would have returned: above 32 on success.
    int code() const { return started ? 42 : 2; }
};

// Starts `program` (a path, or a name in the program folder such as
// ".\\schedule.exe") with `arguments`, detached, working directory the
// program folder.
StartResult startProgram(const QString& program, const QStringList& arguments,
                         ShowCommand show = ShowCommand::Normal);

// "open" of a document, folder or address: always the desktop's handler
// (xdg-open); a file is never run, whatever its permissions. Programs are
// started with startProgram.
StartResult openDocument(const QString& fileOrAddress, ShowCommand show = ShowCommand::Normal);

// Splits a Windows-style argument line ("-w \"Pellora Video\" -d 0") into
// arguments, honouring double quotes.
QStringList splitArgumentLine(const QString& line);

} // namespace platform
