/*
 * Tests messageBox against scripted answers. Each call takes the next answer and maps it to its
 * button id, falling back to the box's default button when the answer has no button or none
 * remain. Every shown text is logged with line breaks escaped. Answers can also come from a file
 * named by an environment variable and loaded by reloadMessageBoxScript.
 */
#include "platform/core/messagebox.h"

#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, ScriptedAnswersDefaultsAndLog) {
    testsupport::TempWorld world;
    world.answer({QStringLiteral("no"), QStringLiteral("cancel"), QStringLiteral("ok"), QStringLiteral("yes")});
    EXPECT_EQ(messageBox(QStringLiteral("first\nsecond"), MB_YESNO), IDNO);
    // "cancel" has no button on a yes/no box: the default button is pressed.
    EXPECT_EQ(messageBox(QStringLiteral("two"), MB_YESNO), IDYES);
    EXPECT_EQ(messageBox(QStringLiteral("three")), IDOK);
    EXPECT_EQ(messageBox(QStringLiteral("four"), MB_YESNOCANCEL), IDYES);
    // None left: the default button.
    EXPECT_EQ(messageBox(QStringLiteral("five"), MB_OKCANCEL), IDOK);
    // The newline in the first message is logged as a backslash and "n".
    EXPECT_EQ(world.shownMessages(),
              (QStringList{QStringLiteral("first\\nsecond"), QStringLiteral("two"), QStringLiteral("three"),
                           QStringLiteral("four"), QStringLiteral("five")}));
}

TEST(MessageBox, AnswersFromAFile) {
    testsupport::TempWorld world;
    const QString script = world.root() + QStringLiteral("/answers");
    ASSERT_TRUE(testsupport::TempWorld::writeFile(script, "cancel\nno\n"));
    // The variable must be set before the reload, which reads the script file.
    qputenv("PELLORA_MSGBOX_SCRIPT", script.toUtf8());
    reloadMessageBoxScript();
    EXPECT_EQ(messageBox(QStringLiteral("a"), MB_YESNOCANCEL), IDCANCEL);
    // scriptedAnswer takes the file's next line; once both lines are used it returns nullopt.
    EXPECT_EQ(scriptedAnswer(QStringLiteral("codec dialog")), std::optional<QString>(QStringLiteral("no")));
    EXPECT_EQ(scriptedAnswer(QStringLiteral("again")), std::nullopt);
}
