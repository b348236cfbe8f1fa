// Every shipped program answers --help and --version as Linux programs do,
// without a display, a session bus or a sound server, and changes nothing.

#include "tests/support/programrunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

using testsupport::builtProgramFolder;

namespace {

// Each name is started from builtProgramFolder() as it stands.
const char* const kPrograms[] = {"PelloraVideo", "PLQ",    "schedule", "Brisco", "tembas",
                                 "vcredist_x86", "reg",    "PLQapx",   "Hushel", "Rekovo",
                                 "Tuldra",       "Sonvex", "Spekto",   "Mivo"};

struct Answer {
    // Stays -1 when the program timed out or did not exit normally.
    int exitCode = -1;
    QString out;
};

Answer run(const QString& program, const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these takes away the display, the session bus, the sound server and any forced Qt
    // platform, so the options must work without them.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "PULSE_SERVER", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // HOME names a folder that does not exist, keeping the programs away from the real home
    // folder.
    env.insert(QStringLiteral("HOME"), QDir::tempPath() + QStringLiteral("/no-such-home"));
    p.setProcessEnvironment(env);
    p.start(builtProgramFolder() + u'/' + program, arguments);
    // A program still running after 10 seconds is killed and reported with the default Answer,
    // exit code -1.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // A crash counts as -1 whatever its code; only standard output is kept.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(StandardOptions, EveryProgramAnswersHelpAndVersion) {
    for (const char* name : kPrograms) {
        const QString program = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const Answer help = run(program, {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(program + QStringLiteral(": "))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("usage: ") + program))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QLatin1String("--version")));

        const Answer version = run(program, {QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode, 0);
        // --version prints exactly one line: the program name, a fixed name in parentheses and
        // PELLORA_VERSION.
        EXPECT_EQ(version.out,
                  program + QStringLiteral(" (Pellora Video Capture) " PELLORA_VERSION "\n"));

        // Anywhere on the line, as other Linux programs take it.
        EXPECT_EQ(run(program, {QStringLiteral("-x"), QStringLiteral("--version")}).exitCode, 0);
    }
}
