// The running recorder, told things by other processes.

#include "platform/bus/windowbus.h"
#include "platform/desktop/hotkeys.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include "platform/core/codepage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace testsupport;

namespace {

// UTF-16LE bytes of the text, with a terminating zero unless `terminated` is false. The copy-data
// cases send both forms.
QByteArray utf16(const QString& text, bool terminated = true) {
    return platform::toUtf16Le(text, terminated);
}

// The frame's title receives the commands and the closing WM_CLOSE. The panel window's appearance
// is what tells the suite the recorder is ready.
const QString kFrame = QStringLiteral("Pellora Video");
const QString kPanel = QStringLiteral("Tarvo");

// The value of a key line of a settings file ("" when absent).
QString settingValue(const QByteArray& file, const char* key) {
    // The key includes its trailing space, so the rest of the first matching line is the value.
    // trimmed() drops the \r of CRLF lines: "xTop: 100\r" with key "xTop: " gives "100".
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(qsizetype(qstrlen(key)))).trimmed();
    return {};
}

// One recorder for the whole suite; the cases follow each other and each
// says what it expects of the settings the earlier ones left.
class RecorderMessages : public ::testing::Test {
protected:
    // One recorder is started for all cases, with up to 25 s for its panel to appear. The result
    // is not asserted here but kept in `ready`, so each case then fails in SetUp and shows the
    // recorder's output.
    static void SetUpTestSuite() {
        world = new TempWorld;
        recorder = new ProgramRunner(QStringLiteral("PelloraVideo"), {}, *world);
        ready = waitUntil([] { return platform::findWindow(kPanel); }, 25000);
    }
    // Posts WM_CLOSE to the frame and gives the recorder 10 s to exit. The runner is deleted
    // before the world it was started in.
    static void TearDownTestSuite() {
        platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
        recorder->waitForExit(10000);
        delete recorder;
        delete world;
    }
    void SetUp() override {
        ASSERT_TRUE(ready) << recorder->output().toStdString();
        // Cleared for each case, so dialogs from one case do not count against the next.
        world->clearShownMessages();
    }
    // Read afresh on each call, so a case can compare the file before and after a command.
    static QByteArray settingsFile() {
        return TempWorld::readFile(world->dataFolder() + QStringLiteral("/Settings.ini"));
    }

    // Shared by every case of the suite, created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static inline TempWorld* world = nullptr;
    static inline ProgramRunner* recorder = nullptr;
    static inline bool ready = false;
};

// Each command goes to the frame as copy data. When maxTime is nullptr, the settings file must be
// byte-for-byte unchanged. Otherwise the saved time, the four rectangle values and CloseBr 0 are
// checked.
TEST_F(RecorderMessages, CopyDataCommandsFromAnotherProcess) {
    const QString bad = QStringLiteral("Error in window position. Cannot continue");
    // Unterminated text followed by 30,000 'x' bytes. The case expects the values before the
    // padding to be saved: sec 1800 and 0,0,640,480.
    QByteArray big = utf16(QStringLiteral("Big pos: 0,0,640,480 url:  pro:  sec: 1800"), false);
    big.append(QByteArray(30000, 'x'));
    struct Case {
        const char* what;
        qint64 wParam;
        QByteArray data;
        QString message;     // shown, or empty
        const char* maxTime; // the saved values afterwards; nullptr: file unchanged
        const char* rect[4];
    } cases[] = {
        {"the scheduler's example",
         707,
         utf16(QStringLiteral("Evening news pos: 100,100,740,580 url:  pro:  sec: 3600")),
         {},
         "3600",
         {"100", "100", "740", "580"}},
        {"another wParam",
         706,
         utf16(QStringLiteral("Other pos: 1,1,9,9 url:  pro:  sec: 5")),
         {},
         nullptr,
         {}},
        {"zero width",
         707,
         utf16(QStringLiteral("Bad pos: 10,10,10,50 url:  pro:  sec: 0")),
         bad,
         nullptr,
         {}},
        {"zero duration keeps the time",
         707,
         utf16(QStringLiteral("Kept pos: 0,0,320,240 url:  pro:  sec: 0")),
         {},
         "3600",
         {"0", "0", "320", "240"}},
        {"30,000 bytes", 707, big, {}, "1800", {"0", "0", "640", "480"}},
        {"no terminating zero",
         707,
         utf16(QStringLiteral("Raw pos: 2,2,400,300 url:  pro:  sec: 60"), false),
         {},
         "60",
         {"2", "2", "400", "300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->clearShownMessages();
        // Taken before the send, for the cases that must leave the file unchanged.
        const QByteArray before = settingsFile();
        bool delivered = false;
        // Every command is answered with 1 and marked delivered, including the ignored wParam and
        // the refused rectangle.
        EXPECT_EQ(platform::sendCopyData(kFrame, c.wParam, c.data, &delivered), 1);
        EXPECT_TRUE(delivered);
        const QByteArray after = settingsFile();
        if (!c.maxTime) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(settingValue(after, "Max File Time: "), QLatin1String(c.maxTime));
            const char* keys[] = {"xTop: ", "yTop: ", "xBottom: ", "yBottom: "};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(settingValue(after, keys[i]), QLatin1String(c.rect[i])) << keys[i];
            EXPECT_EQ(settingValue(after, "CloseBr: "), QStringLiteral("0"));
        }
        EXPECT_EQ(world->shownMessages(),
                  c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
    // Each accepted command raised the start request.
    const QString trace =
        QString::fromUtf8(TempWorld::readFile(world->root() + QStringLiteral("/trace.log")));
    EXPECT_TRUE(trace.contains(QStringLiteral(
        "Scheduled recording \"Evening news\" of 100,100,740,580 for 3600 s: start requested")))
        << trace.toStdString();
    // Four is the number of cases with a maxTime. The other wParam and the zero-width rectangle
    // raise no start request.
    EXPECT_EQ(trace.count(QStringLiteral("start requested")), 4);
    // The recorder is still running after all six inputs, the oversized and the unterminated ones
    // included.
    EXPECT_TRUE(recorder->running());
}

// Calls the frame's bus method through the gdbus tool, as another process would, at the bus name
// that busNameForTitle gives for the frame title. Each call must print the tuple "(int64 1,)".
TEST_F(RecorderMessages, GdbusGetsOneBack) {
    struct Case {
        const char* name;
        const char* wParam;
        const char* lParam;
    } cases[] = {{"Tarvo schedule", "7", "7"}, {"Push message", "25", "1"}};
    for (const Case& c : cases) {
        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     platform::busNameForTitle(kFrame), QStringLiteral("--object-path"),
                     QStringLiteral("/org/pelloravideo/Window"), QStringLiteral("--method"),
                     QStringLiteral("org.pelloravideo.Window.Message"), QLatin1String(c.name),
                     QLatin1String(c.wParam), QLatin1String(c.lParam)});
        // 10 s for the call. On failure the message prints gdbus's stderr.
        ASSERT_TRUE(gdbus.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed(),
                  QStringLiteral("(int64 1,)"))
            << c.name << gdbus.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(world->shownMessages().isEmpty());
}

// A script that notes how it was started, beside itself.
void writeRecordingProgram(const QString& path) {
    // The script writes its argument count, PELLORA_SHOW and its working directory, separated by
    // |, into a file named after itself with ".ran" added. The owner execute bit is added so that
    // it can be started.
    ASSERT_TRUE(TempWorld::writeFile(
        path, "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$PELLORA_SHOW\" \"$PWD\" > \"$0.ran\"\n"));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// The recorder runs from a folder of its own, whose schedule is the noting script. On its first
// tick, with Scheduler and Hide on, it must start that script minimised and register Ctrl+F12 and
// Ctrl+F11.
TEST(RecorderFirstTick, StartsTheSchedulerAndArmsTheHotKeys) {
    TempWorld world;
    const QString folder = world.programFolder();
    // The failing program name is printed if a copy fails.
    for (const char* name : {"PelloraVideo", "reg", "registerw"})
        ASSERT_TRUE(QFile::copy(builtProgramFolder() + u'/' + QLatin1String(name),
                                folder + u'/' + QLatin1String(name)))
            << name;
    writeRecordingProgram(folder + QStringLiteral("/schedule"));
    QByteArray settings = TempWorld::readFile(folder + QStringLiteral("/Settings.ini"));
    // The replacements match whole CRLF-bounded lines, so a key whose line reads differently is
    // left as it was.
    settings.replace("\r\nScheduler: 0\r\n", "\r\nScheduler: 1\r\n");
    settings.replace("\r\nHide: 0\r\n", "\r\nHide: 1\r\n");
    // This program folder has no theme switcher; the first tick would say so.
    settings.replace("\r\nBasicTheme: 2\r\n", "\r\nBasicTheme: 0\r\n");
    ASSERT_TRUE(TempWorld::writeFile(folder + QStringLiteral("/Settings.ini"), settings));

    // A second hot-key registrar in this process, used only to probe which combinations are taken.
    // Its callback does nothing.
    platform::HotKeys mine([](int, qint64) {});
    {
        ProgramRunner recorder(folder + QStringLiteral("/PelloraVideo"), {}, world);
        const QString ran = folder + QStringLiteral("/schedule.ran");
        // Waits for a non-empty .ran file, which exists only once the schedule script has run.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(ran).size() > 0; }, 25000))
            << recorder.output().toStdString();
        // Minimised, no arguments, in the program folder.
        EXPECT_EQ(TempWorld::readFile(ran),
                  QStringLiteral("0|minimized|%1\n").arg(folder).toUtf8());
        // The recorder holds Ctrl+F12 and Ctrl+F11 now.
        EXPECT_FALSE(mine.registerHotKey(0, platform::MOD_CONTROL, platform::VK_F12));
        // Both registrations must fail while the recorder holds the keys.
        EXPECT_FALSE(mine.registerHotKey(1, platform::MOD_CONTROL, platform::VK_F11));
        EXPECT_TRUE(world.shownMessages().isEmpty())
            << world.shownMessages().join(u'|').toStdString();
        // A close through the frame title must end the recorder with exit code 0 within 10 s.
        platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
        EXPECT_EQ(recorder.waitForExit(10000), 0);
    }
    // ... and lets them go when it ends.
    EXPECT_TRUE(mine.registerHotKey(0, platform::MOD_CONTROL, platform::VK_F12));
}

} // namespace
