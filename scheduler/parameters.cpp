/*
 * Parses the scheduler's command line into Parameters, then fills the defaults that a start
 * without parameters leaves open.
 */
#include "scheduler/parameters.h"

#include "platform/core/codepage.h"
#include "platform/core/knownfolders.h"
#include "scheduler/scheduletime.h"

#include <QDir>

#include <algorithm>

namespace scheduler {

Parameters parseParameters(const QStringList& arguments) {
    Parameters p;
    QString pending; // the flag whose value comes next
    // The cap counts names and values alike, so twenty arguments hold at most ten name-value
    // pairs.
    const int count = int(std::min<qsizetype>(arguments.size(), kMaxParameters));
    for (int i = 0; i < count; ++i) {
        const QString& argument = arguments[i];
        p.anyGiven = true;
        // A dash or slash starts a name only when no value is awaited: in "-w -x" the title
        // becomes "-x".
        if (pending.isEmpty() && (argument.startsWith(u'-') || argument.startsWith(u'/'))) {
            pending = argument.mid(1);
            if (pending == QLatin1String("min")) {
                p.minimise = true;
                pending.clear();
            }
            continue;
        }
        const QByteArray bytes = platform::toAnsi(argument);
        // A value after an unknown name is dropped, and a name at the end with no value sets
        // nothing.
        if (pending == QLatin1String("w"))
            p.recorderTitle = argument.left(255);
        else if (pending == QLatin1String("file"))
            p.file = bytes.left(4499);
        else if (pending == QLatin1String("pos"))
            p.pos = bytes.left(4499);
        else if (pending == QLatin1String("fmt"))
            p.format = int(readDecimal(bytes));
        else if (pending == QLatin1String("dur"))
            p.duration = bytes.left(19);
        else if (pending == QLatin1String("dir"))
            p.scheduleFolder = argument.left(999);
        pending.clear();
    }
    return p;
}

void completeParameters(Parameters& p, const QString& dataFolder, const QString& programFolder) {
    // The frame title is the default only when the command line was empty; any parameter, even
    // "-min", leaves the title empty.
    if (p.recorderTitle.isEmpty() && !p.anyGiven)
        p.recorderTitle = QString::fromLatin1(kRecorderFrameTitle);
    if (p.scheduleFolder.isEmpty())
        p.scheduleFolder = QDir(dataFolder).exists() ? dataFolder : programFolder;
}

QString recorderDataFolder() {
    const QString data = platform::appDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Pellora Video Capture 7");
}

} // namespace scheduler
