// The scheduler's copy-data command: its text, its fields and the rectangle.

#include "recorder/core/messages.h"

#include "platform/core/codepage.h"

#include <gtest/gtest.h>

using namespace recorder;

namespace {

QByteArray utf16(const QString& text, bool terminated = true) {
    return platform::toUtf16Le(text, terminated);
}

TEST(CopyDataText, EndsAtTheFirstZeroOrTheBufferLimit) {
    EXPECT_EQ(copyDataText(utf16(QStringLiteral("Evening news"))), QStringLiteral("Evening news"));
    EXPECT_EQ(copyDataText(utf16(QStringLiteral("no zero"), false)), QStringLiteral("no zero"));
    EXPECT_EQ(copyDataText(utf16(QStringLiteral("ab")) + utf16(QStringLiteral("cd"))),
              QStringLiteral("ab"));
    EXPECT_EQ(copyDataText({}), QString());
    // Non-Latin text travels as UTF-16.
    EXPECT_EQ(copyDataText(utf16(QStringLiteral("Nachrichten \u00c4\u4e2d"))),
              QStringLiteral("Nachrichten \u00c4\u4e2d"));
    // An odd last byte is the low half of a character in the zeroed buffer.
    EXPECT_EQ(copyDataText(QByteArray("A\0B", 3)), QStringLiteral("AB"));

    // 30,000 bytes without a zero: only the first 9,999 characters count.
    const QString big = copyDataText(utf16(QString(15000, u'x'), false));
    EXPECT_EQ(big.size(), 9999);
}

TEST(CopyDataCommand, FieldsAreTakenFromTheEndInTheHandlersOrder) {
    struct Case {
        const char16_t* text;
        std::optional<int> seconds;
        const char16_t* program;
        const char16_t* address;
        bool hasPosition;
        const char16_t* position;
        const char16_t* name;
    } cases[] = {
        // As the scheduler writes it, with an empty address and program.
        {u"Evening news pos: 100,100,740,580 url:  pro:  sec: 3600", 3600, u"", u"", true,
         u"100,100,740,580", u"Evening news"},
        {u"Show pos: 1,2,3,4 url: http://example.org/a b?c=1 pro: /usr/bin/web browser sec: 60", 60,
         u"/usr/bin/web browser", u"http://example.org/a b?c=1", true, u"1,2,3,4", u"Show"},
        // No duration: the stored one is kept by the handler.
        {u"N pos: 1,2,3,4 url:  pro: ", std::nullopt, u"", u"", true, u"1,2,3,4", u"N"},
        // The duration is read from at most 20 characters after its label.
        {u"N pos: 1,2,3,4 sec: 000000000000000000001234", 0, u"", u"", true, u"1,2,3,4", u"N"},
        // After a label is taken only the text before it is searched, so a
        // position after the duration is lost.
        {u"A sec: 5 pos: 1,2,3,4", 5, u"", u"", false, u"", u""},
        {u"nothing here", std::nullopt, u"", u"", false, u"", u""},
        {u" pos: ", std::nullopt, u"", u"", true, u"", u""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const CopyDataCommand command = parseCopyDataCommand(text);
        EXPECT_EQ(command.seconds, c.seconds);
        EXPECT_EQ(command.program, QString::fromUtf16(c.program));
        EXPECT_EQ(command.address, QString::fromUtf16(c.address));
        EXPECT_EQ(command.hasPosition, c.hasPosition);
        EXPECT_EQ(command.position, QString::fromUtf16(c.position));
        EXPECT_EQ(command.name, QString::fromUtf16(c.name));
    }
}

TEST(CopyDataCommand, ProgramAndAddressAreCut) {
    const QString address(9000, u'a');
    const QString program(1500, u'p');
    const CopyDataCommand command =
        parseCopyDataCommand(QStringLiteral("N pos: 1,2,3,4 url: ") + address +
                             QStringLiteral(" pro: ") + program + QStringLiteral(" sec: 1"));
    EXPECT_EQ(command.address.size(), kCopyDataAddressChars);
    EXPECT_EQ(command.program.size(), kCopyDataProgramChars);
}

TEST(PositionText, NumbersAtTheStartAndAfterTheFirstThreeCommas) {
    struct Case {
        const char* text;
        ScreenRect rect;
        bool valid;
    } cases[] = {
        {"100,100,740,580", {100, 100, 740, 580}, true},
        {"10,10,10,50", {10, 10, 10, 50}, false}, // no width
        {"10,60,20,50", {10, 60, 20, 50}, false}, // upside down
        {" 5, 6 ,7,8,9", {5, 6, 7, 8}, true},     // blanks skipped, a fifth number ignored
        {"1,2", {1, 2, 0, 0}, false},             // partial
        {"", {0, 0, 0, 0}, false},
        {"a,b,c,d", {0, 0, 0, 0}, false},
        {"-10,-20,30,40", {-10, -20, 30, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScreenRect r = parsePositionText(QString::fromLatin1(c.text));
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        EXPECT_EQ(r.valid(), c.valid);
    }
}

} // namespace
