/*
 * Starts programs detached through QProcess, always with an argument list. startProgram resolves a
 * name to a file in the program folder or on the search path, and openDocument hands the target to
 * xdg-open. Both end in start, which sets the working folder, PELLORA_SHOW and an empty standard
 * input.
 */
#include "platform/core/programs.h"

#include "platform/core/knownfolders.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace platform {
namespace {

QString showName(ShowCommand show) {
    switch (show) {
    case ShowCommand::Minimized:
        return QStringLiteral("minimized");
    case ShowCommand::Hidden:
        return QStringLiteral("hidden");
    default:
        return QStringLiteral("normal");
    }
}

StartResult start(const QString& program, const QStringList& arguments, ShowCommand show) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(programFolder());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELLORA_SHOW"), showName(show));
    process.setProcessEnvironment(env);
    // Standard input reads from the null device, so the child gets end-of-file instead of the
    // caller's input.
    process.setStandardInputFile(QProcess::nullDevice());
    StartResult result;
    result.started = process.startDetached(&result.pid);
    if (!result.started)
        result.error = process.errorString();
    return result;
}

} // namespace

StartResult startProgram(const QString& program, const QStringList& arguments, ShowCommand show) {
    QString path = programPath(program);
    // For example, "python3" is first looked for as <program folder>/python3; only when that is
    // not executable, and the name holds no slash or backslash, does the search path's match
    // replace it.
    if (!QFileInfo(path).isExecutable()) {
        // A bare name may also be a program on the search path.
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty() && !program.contains(u'/') && !program.contains(u'\\'))
            path = found;
    }
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        StartResult missing;
        missing.error = QStringLiteral("no such program: %1").arg(path);
        return missing;
    }
    return start(path, arguments, show);
}

StartResult openDocument(const QString& fileOrAddress, ShowCommand show) {
    // An empty target returns a StartResult with started false and no error text.
    if (fileOrAddress.isEmpty())
        return {};
    // Always the desktop's handler, even for a file with the execute bit: on
    // FAT, exFAT and NTFS drives every file has it, and a recording must be
    // played, never run.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        StartResult missing;
        missing.error = QStringLiteral("xdg-open is not installed");
        return missing;
    }
    return start(opener, {fileOrAddress}, show);
}

QStringList splitArgumentLine(const QString& line) {
    QStringList out;
    QString current;
    bool inQuotes = false;
    bool have = false;
    // Quote marks toggle quoting and are dropped, and a quoted part joins the letters around it,
    // so a"b c"d gives the single argument ab cd. "" gives an empty argument because `have` is
    // set. There are no escapes.
    for (QChar c : line) {
        if (c == u'"') {
            inQuotes = !inQuotes;
            have = true;
        } else if (c.isSpace() && !inQuotes) {
            if (have)
                out.append(current);
            current.clear();
            have = false;
        } else {
            current.append(c);
            have = true;
        }
    }
    if (have)
        out.append(current);
    return out;
}

} // namespace platform
