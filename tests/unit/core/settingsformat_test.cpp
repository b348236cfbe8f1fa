/*
 * Tests the settings text format: parseInt and parseReal conversion, how applySettingsText reads
 * keyed lines into a Settings record, how formatSettingsText writes the fixed layout, and the
 * hours:minutes:seconds text for Max File Time. Most tests go through parsed, which applies text
 * to a copy of a starting record and returns it. Fields the text does not name therefore keep
 * their starting values. Raw bytes reach the reader through decodeSettingsBytes, and the
 * write-then-read tests check that formatting a record and reading it back gives the same text.
 */
#include "platform/core/codepage.h"
#include "recorder/core/settingsformat.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace recorder;

namespace {

// The record is taken by value, so the caller's record is never changed; with the default argument
// the text is applied over a default-constructed Settings.
Settings parsed(const QString& text, Settings start = {}) {
    applySettingsText(text, start);
    return start;
}

} // namespace

// Each case pairs an input with the int parseInt must give. Leading blanks and tabs are skipped
// and a sign is taken. Digits stop at the first non-digit, and text without digits gives 0.
// Out-of-range values stop at the int limits, e.g. 99999999999 gives 2147483647 and its negative
// gives -2147483648.
TEST(SettingsNumbers, DecimalConversionLikeTheFileReader) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},
        {"  7x", 7},
        {"-3", -3},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"12 34", 12},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"\t8", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

// parseReal reads a leading floating number and ignores what follows, so " 29.97fps" gives 29.97;
// text with no number, even a lone point, gives 0, and an exponent too large for float must still
// give a finite value.
TEST(SettingsNumbers, FloatingConversion) {
    EXPECT_FLOAT_EQ(parseReal(u"25.00"), 25.0f);
    EXPECT_FLOAT_EQ(parseReal(u" 29.97fps"), 29.97f);
    EXPECT_FLOAT_EQ(parseReal(u"1e1"), 10.0f);
    EXPECT_FLOAT_EQ(parseReal(u"junk"), 0.0f);
    EXPECT_FLOAT_EQ(parseReal(u"."), 0.0f);
    EXPECT_TRUE(std::isfinite(parseReal(u"1e400")));
}

TEST(SettingsText, KeysAreFoundAnywhereInTheLineInTableOrder) {
    const Settings s = parsed(QStringLiteral("junk Protocol: 2\n"
                                             "HideWindow: 1\n" // not "Hide: "
                                             "Hide: 2\n"
                                             "Fullscreen: 1\n" // not "Screen: "
                                             "Video Codec: x264 \n"
                                             "Frame Rate: 29.97\n"
                                             "unknown key: 5\n"));
    // Junk before a key on the same line does not stop the match.
    EXPECT_EQ(s.Protocol, 2);
    EXPECT_EQ(s.HideWindow, 1);
    EXPECT_EQ(s.Hide, 2);
    EXPECT_EQ(s.Fullscreen, 1);
    // The "Fullscreen: 1" line does not set Screen, so the match takes the key's case as written.
    EXPECT_EQ(s.Screen, 0);
    // A text value runs up to the line feed and keeps its trailing space.
    EXPECT_EQ(s.VideoCodec, QStringLiteral("x264 "));
    EXPECT_FLOAT_EQ(s.FrameRate, 29.97f);
}

TEST(SettingsText, AbsentKeysKeepTheirValuesAndLaterLinesWin) {
    Settings start;
    start.MaxFileTime = 99;
    start.AudioSource = QStringLiteral("Mic");
    const Settings s = parsed(QStringLiteral("Protocol: 2\nProtocol: 5\nUser: 7\n"), start);
    // Protocol appears twice; the later line overwrites the first, giving 5.
    EXPECT_EQ(s.Protocol, 5);
    EXPECT_EQ(s.MaxFileTime, 99);
    EXPECT_EQ(s.AudioSource, QStringLiteral("Mic"));
    EXPECT_EQ(s.User, 0) << "the User key is never read";
    // The start record is default-constructed apart from the two fields set above, so this 1 is
    // the Settings default.
    EXPECT_EQ(s.CloseBr, 1) << "missing CloseBr stays 1";
}

TEST(SettingsText, UnterminatedAndOverlongLines) {
    // A last line without a line feed does not count.
    EXPECT_EQ(parsed(QStringLiteral("Protocol: 2\nHide: 1")).Hide, 0);
    // A line longer than one read is taken in parts: only the part holding
    // the line feed counts, and a key inside it is found.
    const QString padding(5000, u'a');
    // The key sits at the end of the 5000-character line, in the last part read, which holds the
    // line feed, so Hide becomes 1.
    EXPECT_EQ(parsed(padding + QStringLiteral("Hide: 1\n")).Hide, 1);
    EXPECT_EQ(parsed(QStringLiteral("Hide: 1") + padding + QStringLiteral("\n")).Hide, 0);
    // Text values are cut at their limits.
    const Settings s = parsed(QStringLiteral("Audio Source: ") + QString(300, u'b') + u'\n');
    // The 300 characters given for Audio Source are cut to 199.
    EXPECT_EQ(s.AudioSource.size(), 199);
}

TEST(SettingsText, BinaryBytesDoNoHarm) {
    QByteArray bytes("Protocol: 2\n");
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // The explicit length makes append copy past the embedded zero byte rather than stop at it;
    // all 256 byte values, zeros and line feeds included, sit between the Protocol and Hide lines
    // without disturbing either key.
    bytes.append("\nHide: 1\nMax File Time: 6\0\n00\n", 31);
    const Settings s = parsed(decodeSettingsBytes(bytes));
    EXPECT_EQ(s.Protocol, 2);
    EXPECT_EQ(s.Hide, 1);
}

// Lines are split on CR LF: a header, a line of 53 asterisks, one line per table key in table
// order, another asterisk line and the notice, with no line end after the notice.
TEST(SettingsText, WrittenLayout) {
    Settings s;
    s.MaxFileTime = 3600;
    s.FrameRate = 25;
    // User is set to 5, yet the written file shows "User: 0".
    s.User = 5;
    const QString text = formatSettingsText(s);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2 + kSettingKeyCount + 2);
    EXPECT_EQ(lines[0], QString::fromLatin1(kSettingsHeader));
    EXPECT_EQ(lines[1], QString(53, u'*'));
    for (int i = 0; i < kSettingKeyCount; ++i)
        EXPECT_TRUE(lines[2 + i].startsWith(QString::fromLatin1(kSettingKeys[size_t(i)].key))) << i;
    EXPECT_TRUE(lines.contains(QStringLiteral("Max File Time: 3600")));
    // A FrameRate of 25 is written with two decimals.
    EXPECT_TRUE(lines.contains(QStringLiteral("Frame Rate: 25.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("User: 0")));
    EXPECT_EQ(lines[2 + kSettingKeyCount], QString(53, u'*'));
    EXPECT_EQ(lines.last(), QString::fromLatin1(kSettingsNotice));
    EXPECT_FALSE(text.endsWith(u'\n'));
    // What is written reads back to the same record.
    Settings again = parsed(decodeSettingsBytes(text.toUtf8()));
    // Formatting the record read back must give the identical text, so every written value
    // survives a read.
    EXPECT_EQ(formatSettingsText(again), text);
}

// Both template files shipped in the resources folder must equal firstRunTemplateText after UTF-8
// decoding.
TEST(SettingsText, ShippedTemplatesMatchTheFirstRunTemplate) {
    const QString expected = firstRunTemplateText();
    for (const char* name : {"Settings.ini", "SettingsIni.ini"}) {
        QFile f(QStringLiteral(PELLORA_SOURCE_DIR "/recorder/resources/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(QString::fromUtf8(f.readAll()), expected) << name;
    }
    const QStringList lines = expected.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 2 + 48 + 3);
    // The template splits into 53 parts on CR LF, and the part right after the 48 key lines is
    // empty.
    EXPECT_EQ(lines[2 + 48], QString());
}

TEST(SettingsText, MaxFileTimeText) {
    // maxFileTimeText turns seconds into hh:mm:ss, e.g. 3725 = 1 h 2 min 5 s gives 01:02:05; zero
    // gives an empty string, and hours past 99 widen the field, so 360059 gives 100:00:59.
    EXPECT_EQ(maxFileTimeText(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(maxFileTimeText(0), QString());
    EXPECT_EQ(maxFileTimeText(7200), QStringLiteral("02:00:00"));
    EXPECT_EQ(maxFileTimeText(360000 + 59), QStringLiteral("100:00:59"));
}

// The file the recorder writes reads back to the same file, whatever it was
// written from (inputs the fuzzer found, kept in data/).
TEST(SettingsText, WrittenFileReadsBackToItself) {
    auto readAndWrite = [](const QByteArray& bytes) {
        Settings record;
        applySettingsText(decodeSettingsBytes(bytes), record);
        // Reads the bytes into a default record and writes it out again, converted to the narrow
        // code page by platform::toAnsi.
        return platform::toAnsi(formatSettingsText(record));
    };
    for (const char* name : {"settings-roundtrip.bin"}) {
        QFile f(QStringLiteral(PELLORA_SOURCE_DIR "/tests/unit/core/data/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray written = readAndWrite(f.readAll());
        // The first pass turns the stored input into a written file; reading and writing that file
        // again must give the same bytes, which fails if any written value reads back differently.
        EXPECT_EQ(readAndWrite(written).toStdString(), written.toStdString()) << name;
    }
}
