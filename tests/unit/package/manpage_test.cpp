// Each program's manual page lists the switches its --help names, no more
// and no fewer, in its synopsis and its options; a switch added to a program
// without its page (or left in the page after it went) shows up here.

#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using testsupport::builtProgramFolder;
using testsupport::TempWorld;

namespace {

using Switches = QSet<QString>;

// The switches --help lists: the first word of each indented line that
// starts with "-".
Switches helpSwitches(const QString& program) {
    QProcess p;
    p.start(builtProgramFolder() + u'/' + program, {QStringLiteral("--help")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    Switches found;
    static const QRegularExpression line(QStringLiteral("^\\s+(-{1,2}[A-Za-z]+)\\b"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext())
        found.insert(it.next().captured(1));
    return found;
}

// The text of a section ("# NAME" up to the next heading) of a page's source.
QString section(const QString& page, const QString& name) {
    const qsizetype start = page.indexOf(QStringLiteral("\n# ") + name + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n# "), start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

// Switches written in bold ("*-w*") in a piece of the page; `atLineStart`
// takes only those that begin a line (an option's heading).
Switches boldSwitches(const QString& text, bool atLineStart) {
    Switches found;
    const QRegularExpression bold(atLineStart ? QStringLiteral("^\\*(-{1,2}[A-Za-z]+)\\*")
                                              : QStringLiteral("\\*(-{1,2}[A-Za-z]+)\\*"),
                                  QRegularExpression::MultilineOption);
    auto it = bold.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(1));
    return found;
}

std::string sorted(const Switches& switches) {
    QStringList list(switches.begin(), switches.end());
    list.sort();
    return list.join(u' ').toStdString();
}

TEST(ManualPages, ListTheSwitchesOfTheProgramsHelp) {
    for (const char* name : {"PelloraVideo", "schedule", "Brisco", "PLQ", "tembas"}) {
        const QString program = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const Switches help = helpSwitches(program);
        ASSERT_TRUE(help.contains(QStringLiteral("--version"))) << "no --help answer";

        const QString page = QString::fromUtf8(
            TempWorld::readFile(QStringLiteral(PELLORA_SOURCE_DIR "/packaging/man/") + program +
                                QStringLiteral(".1.scd")));
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page.startsWith(program + QStringLiteral("(1) ")));
        EXPECT_EQ(sorted(boldSwitches(section(page, QStringLiteral("OPTIONS")), true)),
                  sorted(help));
        EXPECT_EQ(sorted(boldSwitches(section(page, QStringLiteral("SYNOPSIS")), false)),
                  sorted(help));
        for (const char* required : {"NAME", "DESCRIPTION", "FILES", "EXIT STATUS", "SEE ALSO"})
            EXPECT_FALSE(section(page, QString::fromLatin1(required)).isEmpty()) << required;
    }
}

} // namespace
