// vcredist_x86: installs the run-time packages the programs need (the list
// the set-up script uses, shipped beside the programs) and says what it did.
//
//   vcredist_x86 [-n] [-list FILE]
//     -n      only say what is missing, install nothing
//     -list   another package list (one name a line, "#" comments)

#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/desktop/dialogmessagebox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The default package list, looked for in the program folder unless -list names another.
constexpr char kListName[] = "runtime-packages.txt";

std::optional<QStringList> readList(const QString& path) {
    QFile file(path);
    // nullopt means only that the file could not be opened; an empty or comment-only file gives an
    // empty list.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList packages;
    while (!file.atEnd()) {
        // Everything from the first '#' is dropped and the rest is trimmed, so "libfoo  # codec"
        // gives "libfoo" and a line holding only a comment is skipped.
        const QString line = QString::fromUtf8(file.readLine()).section(u'#', 0, 0).trimmed();
        if (!line.isEmpty())
            packages.append(line);
    }
    return packages;
}

// The packages of `packages` that dpkg does not list as installed.
QStringList missingPackages(const QStringList& packages) {
    QProcess query;
    // One dpkg-query call covers every package and prints each name and status separated by a tab.
    query.start(QStringLiteral("dpkg-query"),
                QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${Status}\n")} +
                    packages);
    // If the query fails or gives no output within a minute, no lines match and every package
    // counts as missing.
    query.waitForFinished(60000);
    QSet<QString> installed;
    const QStringList lines = QString::fromUtf8(query.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        // The architecture suffix after ':' is removed, so "libc6:i386" matches the list name
        // "libc6".
        const QString name = line.section(u'\t', 0, 0).section(u':', 0, 0);
        // Only the fully installed status counts; an unpacked or half-configured package stays
        // missing.
        if (line.section(u'\t', 1).endsWith(QStringLiteral("install ok installed")))
            installed.insert(name);
    }
    QStringList missing;
    for (const QString& p : packages)
        if (!installed.contains(p))
            missing.append(p);
    return missing;
}

// apt-get install of `packages`, as the administrator. The exit code.
int install(const QStringList& packages) {
    QString program = QStringLiteral("apt-get");
    QStringList arguments{QStringLiteral("install"), QStringLiteral("-y"),
                          QStringLiteral("--no-install-recommends")};
    arguments += packages;
    // When not running as root, apt-get becomes the first argument of pkexec if that is found on
    // the PATH, and of sudo otherwise.
    if (geteuid() != 0) {
        const QString elevate = QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty()
                                    ? QStringLiteral("sudo")
                                    : QStringLiteral("pkexec");
        arguments.prepend(program);
        program = elevate;
    }
    QProcess apt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The noninteractive front end keeps package configuration from stopping to ask questions.
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    apt.setProcessEnvironment(env);
    // apt's output goes straight to this process's own stdout and stderr.
    apt.setProcessChannelMode(QProcess::ForwardedChannels);
    apt.start(program, arguments);
    // There is no time limit; a crash, or a process that never starts, gives -1 instead of an exit
    // code.
    if (!apt.waitForFinished(-1) || apt.exitStatus() != QProcess::NormalExit)
        return -1;
    return apt.exitCode();
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "vcredist_x86", "installs the run-time packages the programs need and says what it did",
        "usage: vcredist_x86 [-n] [-list FILE]\n"
        "  -n          only say what is missing, install nothing\n"
        "  -list FILE  another package list (one name a line, \"#\" comments)"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setMessageCaption(QStringLiteral("Pellora Video Capture run-time packages"));
    platform::installDialogMessageBox();

    bool dryRun = false;
    QString listPath = platform::programFolder() + u'/' + QLatin1String(kListName);
    const QStringList args = app.arguments().mid(1);
    // Unknown arguments are ignored; a trailing -list with no name after it is ignored too, and
    // the default list stays.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-n"))
            dryRun = true;
        else if (args[i] == QLatin1String("-list") && i + 1 < args.size())
            listPath = args[++i];
    }

    const std::optional<QStringList> packages = readList(listPath);
    if (!packages) {
        platform::messageBox(QStringLiteral("Cannot read the package list %1.").arg(listPath));
        return 1;
    }
    const QStringList missing = missingPackages(*packages);
    // An empty list also ends here, reporting 0 packages.
    if (missing.isEmpty()) {
        platform::messageBox(
            QStringLiteral("All %1 run-time packages are installed; nothing to do.")
                .arg(packages->size()));
        return 0;
    }
    if (dryRun) {
        platform::messageBox(QStringLiteral("%1 of %2 run-time packages are missing: %3")
                                 .arg(missing.size())
                                 .arg(packages->size())
                                 .arg(missing.join(u' ')));
        return 0;
    }
    const int code = install(missing);
    // Success is judged by querying again, not by apt's exit code; the code is shown only when
    // something is still missing.
    const QStringList still = missingPackages(missing);
    QStringList installed;
    for (const QString& p : missing)
        if (!still.contains(p))
            installed.append(p);
    QString report = installed.isEmpty()
                         ? QStringLiteral("No run-time package was installed.")
                         : QStringLiteral("Installed: %1.").arg(installed.join(u' '));
    if (!still.isEmpty())
        report += QStringLiteral("\n\nStill missing (the installer ended with %1): %2")
                      .arg(code)
                      .arg(still.join(u' '));
    platform::messageBox(report);
    // Exit code 1 when any package is still missing after the install attempt.
    return still.isEmpty() ? 0 : 1;
}
