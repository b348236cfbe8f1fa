// The capture process's command line: what it accepts, what it refuses, and
// the settings a recording gets from it. No display needed.

#include "outside/PLQapx/captureargs.h"

#include "recorder/core/settings.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QRect>

using capture::CaptureArgs;
using capture::parseCaptureArgs;

namespace {

// The line the recorder writes, as separate words.
QStringList recorderLine() {
    // Tests the capture program's command-line parser and how a parsed line fills a recording's
    // settings. A full line is accepted in several spellings, each bad line is refused with a
    // reason, and an audio-only line needs no rectangle. The last test runs the built program and
    // checks its exit code and printed usage. The recorder line is split on '|', so the path with
    // a space stays one word, and the tests edit words by their position after a switch.
    return QStringLiteral("-file|/tmp/My Videos/clip.mpg|-fmt|0|-kv|3000|-ka|128|-fr|25|-va|0|"
                          "-cap|1|-asrc|gopher|-vista|0|-show|0|-xT|200|-yT|120|-xB|840|-yB|480|"
                          "-wnd|Tarvo|-aonly|0|-usc|1")
        .split(u'|');
}

TEST(CaptureArgs, TheRecordersLineInWordsOrAsOneLine) {
    // The same line as one string: the parser must split it itself and take the quoted path, space
    // included, as one value.
    const QString oneLine = QStringLiteral(
        "-file \"/tmp/My Videos/clip.mpg\" -fmt 0 -kv 3000 -ka 128 -fr 25 -va 0 -cap 1 "
        "-asrc \"gopher\" -vista 0 -show 0 -xT 200 -yT 120 -xB 840 -yB 480 -wnd \"Tarvo\" "
        "-aonly 0 -usc 1");
    QStringList slashed = recorderLine();
    // Switches sit at even indexes; -file becomes /FILE, so a switch is also accepted with a slash
    // and in upper case.
    for (qsizetype i = 0; i < slashed.size(); i += 2)
        slashed[i] = u'/' + slashed[i].mid(1).toUpper();
    QStringList quotedWords = recorderLine();
    // Quotes around a word that is already separate are stripped as well.
    quotedWords[1] = u'"' + quotedWords[1] + u'"';
    for (const QStringList& words : {recorderLine(), QStringList{oneLine}, slashed, quotedWords}) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const capture::ParsedArgs p = parseCaptureArgs(words);
        ASSERT_TRUE(p.args) << p.error.toStdString();
        const CaptureArgs& a = *p.args;
        EXPECT_EQ(a.file, QStringLiteral("/tmp/My Videos/clip.mpg"));
        EXPECT_EQ(a.format, 0);
        EXPECT_EQ(a.videoKbps, 3000);
        EXPECT_EQ(a.audioKbps, 128);
        EXPECT_EQ(a.frameRate, 25);
        EXPECT_TRUE(a.computerSound());
        // right and bottom are exclusive. 840-200 gives 640 wide and 480-120 gives 360 high, so
        // the QRect made from inclusive corners is 200,120 640x360.
        EXPECT_EQ(QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)),
                  QRect(200, 120, 640, 360));
        EXPECT_EQ(a.recorderWindow, QStringLiteral("Tarvo"));
        EXPECT_EQ(a.audioOnly, 0);
        EXPECT_EQ(a.basicSetup, 1);
    }
}

TEST(CaptureArgs, MalformedLinesAreRefusedWithTheReason) {
    // Replaces the word after sw; sw must be in the recorder line.
    const auto with = [](const QString& sw, const QString& value) {
        QStringList w = recorderLine();
        const qsizetype at = w.indexOf(sw);
        w[at + 1] = value;
        return w;
    };
    const auto without = [](const QString& sw) {
        QStringList w = recorderLine();
        const qsizetype at = w.indexOf(sw);
        // Removes the switch together with its value.
        w.remove(at, 2);
        return w;
    };
    struct Case {
        QStringList words;
        const char* reason;
    } cases[] = {
        {{}, "no arguments"},
        {{QStringLiteral("-file \"/tmp/a.mpg -fmt 0")}, "quote is not closed"},
        {recorderLine() << QStringLiteral("-speed") << QStringLiteral("2"), "unknown switch"},
        {recorderLine() << QStringLiteral("-fmt"), "given twice"},
        {QStringList(recorderLine()) << QStringLiteral("-x"), "unknown switch"},
        {recorderLine().mid(0, recorderLine().size() - 1), "-usc has no value"},
        {with(QStringLiteral("-kv"), QStringLiteral("fast")), "-kv needs a whole number"},
        {with(QStringLiteral("-fmt"), QStringLiteral("9")), "not an output format"},
        {with(QStringLiteral("-fr"), QStringLiteral("0")), "not a frame rate"},
        {with(QStringLiteral("-xB"), QStringLiteral("200")), "rectangle 200,120,200,480 is empty"},
        {with(QStringLiteral("-yB"), QStringLiteral("100")), "is empty"},
        {with(QStringLiteral("-kv"), QStringLiteral("-5")), "-kv cannot be negative"},
        {with(QStringLiteral("-aonly"), QStringLiteral("2")), "-aonly must be 0 or 1"},
        {with(QStringLiteral("-file"), QStringLiteral("\"\"")), "-file is empty"},
        {without(QStringLiteral("-file")), "-file is missing"},
        {without(QStringLiteral("-wnd")), "-wnd is missing"},
        {without(QStringLiteral("-xT")), "-xT is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const capture::ParsedArgs p = parseCaptureArgs(c.words);
        EXPECT_FALSE(p.args);
        // Reasons are matched as substrings, so the error may carry more text around them.
        EXPECT_TRUE(p.error.contains(QLatin1String(c.reason))) << p.error.toStdString();
    }
}

TEST(CaptureArgs, SoundOnlyNeedsNoRectangle) {
    // With -aonly 1, the rectangle switches and -kv, -ka, -fr, -cap and -usc can all be left out.
    QStringList words = {QStringLiteral("-file"),  QStringLiteral("/tmp/a.mpg"),
                         QStringLiteral("-fmt"),   QStringLiteral("0"),
                         QStringLiteral("-asrc"),  QStringLiteral("gopher"),
                         QStringLiteral("-wnd"),   QStringLiteral("Tarvo"),
                         QStringLiteral("-aonly"), QStringLiteral("1")};
    const capture::ParsedArgs p = parseCaptureArgs(words);
    ASSERT_TRUE(p.args) << p.error.toStdString();
    EXPECT_EQ(p.args->audioOnly, 1);
}

TEST(CaptureArgs, SettingsOfTheRecording) {
    struct Case {
        QString source;
        int spekto;
        const char* audioSource;
        const char* audioOutput;
    } cases[] = {
        {QStringLiteral("gopher"), 1, "VarAru5", "Out"},
        {QStringLiteral("Monitor of Speakers"), 0, "Monitor of Speakers", "Capture"},
    };
    for (const Case& c : cases) {
        QStringList words = recorderLine();
        // The source decides the rest: the recorder's own value gives Spekto 1 with its own source
        // and output names, while a named device gives Spekto 0, the device as source and Capture
        // as output.
        words[words.indexOf(QStringLiteral("-asrc")) + 1] = c.source;
        // 7 instead of the line's 0, to show Protocol takes the -fmt value.
        words[words.indexOf(QStringLiteral("-fmt")) + 1] = QStringLiteral("7");
        const capture::ParsedArgs p = parseCaptureArgs(words);
        ASSERT_TRUE(p.args);
        recorder::Settings s;
        // Set to non-zero beforehand, so the checks below prove that applying the line clears each
        // of them, VideoOnly included.
        s.VideoPreview = 1;
        s.Hide = 1;
        s.MaxFileTime = 60;
        s.VideoOnly = 1;
        capture::applyToSettings(*p.args, s);
        EXPECT_EQ(s.Protocol, 7);
        EXPECT_EQ(s.VideoBitrate, 3000);
        EXPECT_EQ(s.AudioBitrate, 128);
        // The whole-number -fr value is stored as a float.
        EXPECT_EQ(s.FrameRate, 25.0f);
        EXPECT_EQ(s.xTop, 200);
        EXPECT_EQ(s.yTop, 120);
        EXPECT_EQ(s.xBottom, 840);
        EXPECT_EQ(s.yBottom, 480);
        EXPECT_EQ(s.Screen, 1);
        EXPECT_EQ(s.AudioOnly, 0);
        EXPECT_EQ(s.VideoOnly, 0);
        EXPECT_EQ(s.Spekto, c.spekto);
        EXPECT_EQ(s.AudioSource, QLatin1String(c.audioSource));
        EXPECT_EQ(s.AudioOutput, QLatin1String(c.audioOutput));
        // Nothing the recorder's panel owns: no preview, no hiding, no limit.
        EXPECT_EQ(s.VideoPreview, 0);
        EXPECT_EQ(s.Hide, 0);
        EXPECT_EQ(s.MaxFileTime, 0);
    }
}

TEST(CaptureArgs, TheProgramRefusesAMalformedLineWithExitCodeTwo) {
    testsupport::TempWorld world;
    testsupport::ProgramRunner capture(
        QStringLiteral("PLQapx"),
        {QStringLiteral("-file"), QStringLiteral("/tmp/a.mpg"), QStringLiteral("-fmt")}, world);
    // A trailing -fmt with no value must end the program with exit code 2, printing the reason
    // after the program's name and then the usage text.
    EXPECT_EQ(capture.waitForExit(10000), 2);
    const QString output = capture.output();
    EXPECT_TRUE(output.contains(QStringLiteral("PLQapx: -fmt has no value")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("usage: PLQapx"))) << output.toStdString();
}

} // namespace
