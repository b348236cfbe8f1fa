/*
 * Tests the bus name built from a window title and the numbering of named window messages. A title
 * becomes "org.pelloravideo.W" followed by two lowercase hex characters per UTF-8 byte, up to 100
 * bytes. A longer title gives "H" and 40 characters instead. The 18 in the size checks is the
 * length of that prefix.
 */
#include "platform/bus/windowbus.h"
#include "platform/bus/windowmessages.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(WindowBus, NamesOfTitles) {
    EXPECT_EQ(busNameForTitle(QStringLiteral("Pellora Video")),
              QStringLiteral("org.pelloravideo.W50656c6c6f726120566964656f"));
    EXPECT_EQ(busNameForTitle(QString()), QStringLiteral("org.pelloravideo.W"));
    // 100 bytes of title give exactly 200 hex characters; one more switches to the hash.
    EXPECT_EQ(busNameForTitle(QString(100, u'a')).size(), 18 + 200);
    const QString hashed = busNameForTitle(QString(101, u'a'));
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("org.pelloravideo.H")));
    EXPECT_EQ(hashed.size(), 18 + 40);
    // Multi-byte characters count in bytes.
    EXPECT_EQ(busNameForTitle(QStringLiteral("é")), QStringLiteral("org.pelloravideo.Wc3a9"));
}

TEST(WindowBus, RegisteredMessageNumbers) {
    // The same name always gives the same number and a name in other case gives another;
    // messageWireName and messageFromWireName map both ways, built-in messages by their WM_ names,
    // and an unknown number gives an empty name.
    const MessageId a = registerWindowMessage(QStringLiteral("Tarvo schedule"));
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("Tarvo schedule")), a);
    EXPECT_NE(registerWindowMessage(QStringLiteral("tarvo schedule")), a) << "names are case-sensitive";
    EXPECT_EQ(messageWireName(a), QStringLiteral("Tarvo schedule"));
    EXPECT_EQ(messageFromWireName(QStringLiteral("WM_CLOSE")), WM_CLOSE);
    EXPECT_EQ(messageWireName(WM_SHOWWINDOW), QStringLiteral("WM_SHOWWINDOW"));
    EXPECT_EQ(messageFromWireName(QStringLiteral("Push message")),
              registerWindowMessage(QStringLiteral("Push message")));
    EXPECT_EQ(messageWireName(0x7777), QString());
}
