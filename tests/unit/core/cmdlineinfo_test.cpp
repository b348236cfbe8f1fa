/*
 * Exercises CmdLineInfo's parsing of argument lists. A switch is a name after "-" or "/", and its
 * case is matched exactly. The value of a switch is the next argument, cut to kMaxLength.
 * Parameters are capped at kMaxParameters in total, even across repeated parse calls.
 */
#include "recorder/core/cmdlineinfo.h"

#include <gtest/gtest.h>

using recorder::CmdLineInfo;

TEST(CmdLineInfo, Switches) {
    struct Case {
        QStringList args;
        bool thumb;
    } cases[] = {
        {{QStringLiteral("-th")}, true},
        {{QStringLiteral("/th")}, true},
        {{QStringLiteral("-TH")}, false},
        {{QStringLiteral("th")}, false},
        {{QStringLiteral("/tmp/th")}, false}, // a path is no switch
    };
    for (const Case& c : cases) {
        CmdLineInfo info;
        info.parse(c.args);
        EXPECT_EQ(info.hasSwitch(QStringLiteral("th")), c.thumb) << c.args.join(u' ').toStdString();
    }
}

TEST(CmdLineInfo, ValuesAndLimits) {
    CmdLineInfo info;
    info.parse({QStringLiteral("-w"), QStringLiteral("My Scheduler window"), QStringLiteral("-file"),
                QString(80, u'n'), QStringLiteral("-pos"), QStringLiteral("1,2,3,4")});
    EXPECT_TRUE(info.valueAfter(QStringLiteral("w")).contains(QStringLiteral("Scheduler")));
    // The 80-character value is cut to kMaxLength characters.
    EXPECT_EQ(info.valueAfter(QStringLiteral("file")).size(), CmdLineInfo::kMaxLength);
    EXPECT_EQ(info.valueAfter(QStringLiteral("pos")), QStringLiteral("1,2,3,4"));

    // The switch w as the last parameter takes an empty value.
    CmdLineInfo last;
    bool found = false;
    last.parse({QStringLiteral("-w")});
    EXPECT_EQ(last.valueAfter(QStringLiteral("w"), &found), QString());
    EXPECT_TRUE(found);

    // Only the first ten parameters count, and a second pass keeps adding.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("p%1").arg(i);
    many << QStringLiteral("-th");
    CmdLineInfo capped;
    capped.parse(many);
    // Thirteen arguments were given, and "-th" is the thirteenth, beyond the cap, so it is not
    // seen as a switch.
    EXPECT_EQ(capped.parameters().size(), CmdLineInfo::kMaxParameters);
    EXPECT_FALSE(capped.hasSwitch(QStringLiteral("th")));
    CmdLineInfo twice;
    twice.parse({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                 QStringLiteral("e"), QStringLiteral("f")});
    twice.parse({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                 QStringLiteral("e"), QStringLiteral("f")});
    // Two passes of six would make twelve, but the total stays at the cap.
    EXPECT_EQ(twice.parameters().size(), CmdLineInfo::kMaxParameters);
}
