#include "platform/core/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, RoundTripAndUnusableNarrowCopies) {
    const QString text = QStringLiteral("Aufnahmen/Überblick/日本");
    EXPECT_EQ(fromAnsi(toAnsi(text)), text);
    EXPECT_EQ(toAnsiPathOrEmpty(QStringLiteral("/home/a/PLQ Recordings")), QByteArray("/home/a/PLQ Recordings"));
    // A text holding a character the character set cannot carry, or a "?"
    // of its own, has no usable narrow copy.
    EXPECT_TRUE(toAnsiPathOrEmpty(QStringLiteral("/x") + QChar(0xDC00)).isEmpty());
    EXPECT_TRUE(toAnsiPathOrEmpty(QStringLiteral("/what?")).isEmpty());
    EXPECT_EQ(toAnsiPathOrEmpty(QString(2000, u'a'), 1000).size(), 1000);
    // Bytes that do not decode become replacement characters, never a crash.
    EXPECT_EQ(fromAnsi(QByteArray("a\xff" "b")), QStringLiteral("a\uFFFDb"));
}
