// What the frame and the panel do with the messages they receive.

#include "recorder/core/messages.h"
#include "recorder/core/messagesenders.h"

#include "platform/bus/windowmessages.h"
#include "platform/core/codepage.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsformat.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace recorder;
using testsupport::ProcessEnded;
using testsupport::TempWorld;

namespace {

// Encodes the text as UTF-16LE with a closing zero, the form in which onCopyData receives a
// command; the zero ends the text that the dispatcher reads.
QByteArray utf16z(const QString& text) {
    return platform::toUtf16Le(text, true);
}

// A recorder with a fake panel: a settings file in a private world, and
// every panel action the dispatcher asks for recorded.
class HandlersTest : public ::testing::Test, public MessageRoutes {
protected:
    // Resets every process-wide object the dispatcher reads or writes, and the fake panel's
    // counters. The tests call it again between table cases, while `world` stays the same, so the
    // shown messages are cleared by hand in those loops.
    void SetUp() override {
        // facts() is shared by all tests, so a RequestedFile or scheduler flag left by an earlier
        // command would otherwise leak into this one.
        facts() = StartupFacts{};
        facts().ProgramFolder = world.programFolder();
        SettingsStore& store = settingsStore();
        store.DataFolder = world.dataFolder();
        store.SettingsPath = world.dataFolder() + QStringLiteral("/Settings.ini");
        settings() = Settings{};
        // 7200 is the stored duration that a command with no duration, or with a duration of 0,
        // must leave in place.
        settings().MaxFileTime = 7200;
        // 300 matches no left edge used by any command here, so an xTop still at 300 shows that no
        // rectangle was applied.
        settings().xTop = 300;
        // The settings file starts as "before", so saved() can tell whether a handler wrote it.
        ASSERT_TRUE(TempWorld::writeFile(store.SettingsPath, "before"));
        RecordingState& state = recordingState();
        state.Recording = false;
        state.StartRequest = false;
        state.MeasuredFps = 0;

        // With `panel` true, status texts and panel closes reach the fake routes; the
        // background-mode cases switch it off per case.
        panel = true;
        status.clear();
        requestsTaken = closes = recordOrStops = plays = 0;
        recordingName.clear();
        calls.clear();
    }
    // The globals outlive the fixture. Clearing the settings path and the start request keeps a
    // later test from writing into this test's folder or finding a pending start.
    void TearDown() override {
        facts() = StartupFacts{};
        settingsStore().SettingsPath.clear();
        recordingState().StartRequest = false;
    }

    // MessageRoutes: the fake panel.
    bool panelExists() const override { return panel; }
    // Appending keeps every status text in order, so a test can check both how many were set and
    // which ones.
    void setStatusText(const QString& text) override { status.append(text); }
    void takeRequests() override { ++requestsTaken; }
    void closePanel() override { ++closes; }
    void recordOrStop() override { ++recordOrStops; }
    void playLast() override { ++plays; }
    void setRecordingName(const QString& name) override { recordingName = name; }
    // The panel-only routes record their name and both parameters, so PanelRoutesToItsHandlers can
    // compare the whole sequence, values included.
    void levelUpdate(qint64 w, qint64 l) override { calls.append({QStringLiteral("level"), w, l}); }
    void recordStopPause(qint64 w, qint64 l) override {
        calls.append({QStringLiteral("record"), w, l});
    }
    void detectionResult(qint64 w, qint64 l) override {
        calls.append({QStringLiteral("detect"), w, l});
    }

    QString savedFile() const {
        return QString::fromUtf8(TempWorld::readFile(settingsStore().SettingsPath));
    }
    // True after any write by a handler, because any save replaces the "before" text written in
    // SetUp.
    bool saved() const { return savedFile() != QLatin1String("before"); }

    struct Call {
        QString what;
        qint64 w;
        qint64 l;
        // The defaulted comparison lets EXPECT_EQ compare whole QList<Call> values.
        bool operator==(const Call&) const = default;
    };

    TempWorld world;
    bool panel = true;
    QStringList status;
    int requestsTaken = 0;
    int closes = 0;
    int recordOrStops = 0;
    int plays = 0;
    QString recordingName;
    QList<Call> calls;
    // The dispatcher reports into this fixture as its MessageRoutes. It is declared last, so the
    // fields it reports into are set up before it.
    MessageDispatcher dispatcher{*this};
};

TEST_F(HandlersTest, ScheduledStartTakesNameRectangleAndDuration) {
    const QByteArray command =
        utf16z(QStringLiteral("Evening news pos: 100,100,740,580 url:  pro:  sec: 3600"));
    // A handled copy-data message answers 1, whatever the command led to.
    EXPECT_EQ(dispatcher.onCopyData(kCopyDataStartRecording, command), 1);

    EXPECT_EQ(facts().RequestedFile, QStringLiteral("Evening news"));
    EXPECT_EQ(facts().RequestedPosition, QStringLiteral("100,100,740,580"));
    EXPECT_EQ(recordingName, QStringLiteral("Evening news"));
    // Position "100,100,740,580" maps in order to xTop, yTop, xBottom and yBottom: left 100, top
    // 100, right 740, bottom 580.
    const Settings& s = settings();
    EXPECT_EQ(s.MaxFileTime, 3600);
    EXPECT_EQ(s.xTop, 100);
    EXPECT_EQ(s.yTop, 100);
    EXPECT_EQ(s.xBottom, 740);
    EXPECT_EQ(s.yBottom, 580);
    // Settings{} holds CloseBr 1, as the cases below expect; a start whose address is empty clears
    // it.
    EXPECT_EQ(s.CloseBr, 0);
    EXPECT_TRUE(facts().StartedByScheduler);
    EXPECT_TRUE(recordingState().StartRequest);
    EXPECT_EQ(requestsTaken, 1);
    EXPECT_TRUE(world.shownMessages().isEmpty());

    // Saved at once, in the file's layout.
    const QString file = savedFile();
    // Each key must sit between CRLFs, so it matches a whole line of the file and not the tail of
    // another key.
    for (const char* line :
         {"\r\nMax File Time: 3600\r\n", "\r\nxTop: 100\r\n", "\r\nyTop: 100\r\n",
          "\r\nxBottom: 740\r\n", "\r\nyBottom: 580\r\n", "\r\nCloseBr: 0\r\n"})
        EXPECT_TRUE(file.contains(QLatin1String(line))) << line;
}

// Some rejected commands still change values: "zero width" applies its 60 seconds before the
// position is refused, and "no position" applies 90. Neither is saved. While recording, nothing is
// applied, and the refusal names the current RequestedFile, or says nothing when that is empty.
TEST_F(HandlersTest, CommandsThatStartNothing) {
    struct Case {
        const char* what;
        qint64 wParam;
        const char16_t* text;
        bool recording;
        const char16_t* requestedFile; // before the command
        const char* message;           // shown, or nullptr
        int maxFileTime;               // afterwards
        bool saved;
    } cases[] = {
        {"another wParam", 706, u"Evening news pos: 100,100,740,580 url:  pro:  sec: 3600", false,
         u"", nullptr, 7200, false},
        {"zero width", 707, u"Bad pos: 10,10,10,50 url:  pro:  sec: 60", false, u"",
         "Error in window position. Cannot continue", 60, false},
        {"partial position", 707, u"Bad pos: 10,10 url:  pro:  sec: 0", false, u"",
         "Error in window position. Cannot continue", 7200, false},
        {"no position", 707, u"Nothing url:  pro:  sec: 90", false, u"", nullptr, 90, false},
        {"while recording", 707, u"Next pos: 1,1,50,50 url:  pro:  sec: 10", true, u"Old",
         "Pellora Video Capture is currently recording Old file. This recording must be finished "
         "before another recording can be started.",
         7200, false},
        {"while recording, unnamed", 707, u"Next pos: 1,1,50,50 url:  pro:  sec: 10", true, u"",
         nullptr, 7200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp is re-run so each case starts from the 7200 duration, the 300 left edge and an
        // unsaved file.
        SetUp();
        facts().RequestedFile = QString::fromUtf16(c.requestedFile);
        recordingState().Recording = c.recording;
        EXPECT_EQ(dispatcher.onCopyData(c.wParam, utf16z(QString::fromUtf16(c.text))), 1);
        // Recording is set only around the call, because TearDown does not clear it and the next
        // case's SetUp resets it anyway.
        recordingState().Recording = false;

        EXPECT_FALSE(recordingState().StartRequest);
        EXPECT_EQ(requestsTaken, 0);
        // No case applies its rectangle, not even a valid one, since none of them starts.
        EXPECT_EQ(settings().xTop, 300);
        EXPECT_EQ(settings().CloseBr, 1);
        EXPECT_EQ(settings().MaxFileTime, c.maxFileTime);
        EXPECT_EQ(saved(), c.saved);
        const QStringList shown = world.shownMessages();
        if (c.message)
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.message)});
        else
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        world.clearShownMessages();
    }
}

// "sec: 0" counts as no duration. The start still happens, and the save writes the kept 7200.
TEST_F(HandlersTest, ZeroDurationKeepsTheStoredTime) {
    EXPECT_EQ(
        dispatcher.onCopyData(707, utf16z(QStringLiteral("N pos: 0,0,640,480 url:  pro:  sec: 0"))),
        1);
    EXPECT_EQ(settings().MaxFileTime, 7200);
    EXPECT_TRUE(recordingState().StartRequest);
    EXPECT_TRUE(savedFile().contains(QStringLiteral("\r\nMax File Time: 7200\r\n")));
}

TEST_F(HandlersTest, OversizedCommandsDoNoHarm) {
    // A valid command followed by 30,000 bytes without a zero: the command
    // still counts, the rest is cut at the buffer.
    QByteArray big = utf16z(QStringLiteral("N pos: 1,1,50,50 url:  pro:  sec: 5"));
    // Dropping the two zero bytes lets the 30,000 filler bytes run on after "sec: 5". The text is
    // then cut at 9,999 characters, and the digit read after the label still gives 5.
    big.chop(2);
    big.append(QByteArray(30000, 'x'));
    EXPECT_EQ(dispatcher.onCopyData(707, big), 1);
    EXPECT_EQ(settings().MaxFileTime, 5);
    EXPECT_EQ(settings().xBottom, 50);
    EXPECT_TRUE(recordingState().StartRequest);

    SetUp();
    // 0xff byte pairs carry no zero and no label, so nothing is parsed and RequestedFile stays
    // empty.
    EXPECT_EQ(dispatcher.onCopyData(707, QByteArray(30000, '\xff')), 1);
    EXPECT_FALSE(recordingState().StartRequest);
    EXPECT_EQ(facts().RequestedFile, QString());
}

// A program that writes how it was called into a file beside it.
QString recordingProgram(const TempWorld& world, const QString& name) {
    const QString path = world.root() + u'/' + name;
    // The script writes its argument count and then each argument on its own line into "<its
    // path>.args". A result of "1\n<address>\n" therefore proves that the address arrived as
    // exactly one argument.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n";
    EXPECT_TRUE(TempWorld::writeFile(path, script));
    // The owner's execute bit lets the program be started directly by its path.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

TEST_F(HandlersTest, TheAddressIsOpenedWithTheNamedProgramAsOneArgument) {
    const QString marker = world.root() + QStringLiteral("/pwned");
    const QString browser = recordingProgram(world, QStringLiteral("web browser"));
    // The address carries blanks, quotes, a ";" and "$(touch ...)". If a shell ever interpreted
    // it, the marker file would appear.
    const QString address = QStringLiteral("http://example.org/a b?x=1&y=\"2\";$(touch ") + marker +
                            QStringLiteral(")");
    EXPECT_EQ(dispatcher.onCopyData(707, utf16z(QStringLiteral("Show pos: 1,1,50,50 url: ") +
                                                address + QStringLiteral(" pro: ") + browser +
                                                QStringLiteral(" sec: 9"))),
              1);
    const QString args = browser + QStringLiteral(".args");
    // The program is started without being waited for, so the test polls for up to 5,000 ms until
    // the redirect has written something.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo(args).size() > 0; }, 5000));
    EXPECT_EQ(QString::fromUtf8(TempWorld::readFile(args)),
              QStringLiteral("1\n") + address + u'\n');
    EXPECT_FALSE(QFileInfo::exists(marker));
    // An opened address keeps the browser-closing setting.
    EXPECT_EQ(settings().CloseBr, 1);
    // scheduledOpen() keeps the program and address exactly as parsed, including the blank inside
    // "web browser".
    EXPECT_EQ(scheduledOpen().program, browser);
    EXPECT_EQ(scheduledOpen().address, address);
    EXPECT_TRUE(recordingState().StartRequest);

    // Without a program, the address goes to the desktop's handler; a file
    // with the execute bit is opened there too, never run.
    const QString page = recordingProgram(world, QStringLiteral("page"));
    QDir().mkpath(world.root() + QStringLiteral("/bin"));
    const QString handler = recordingProgram(world, QStringLiteral("bin/xdg-open"));
    const QByteArray path = qgetenv("PATH");
    // Putting the world's bin folder first makes the fake xdg-open the one that is found. PATH is
    // restored right after the call, so later lookups are not affected.
    qputenv("PATH", (world.root() + QStringLiteral("/bin:")).toUtf8() + path);
    // "pos: 1,1" is a partial position, so the command is refused after the address has already
    // been opened.
    EXPECT_EQ(dispatcher.onCopyData(707, utf16z(QStringLiteral("Show pos: 1,1 url: ") + page +
                                                QStringLiteral(" pro:  sec: 9"))),
              1);
    qputenv("PATH", path);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return QFileInfo(handler + QStringLiteral(".args")).size() > 0; }, 5000));
    EXPECT_EQ(QString::fromUtf8(TempWorld::readFile(handler + QStringLiteral(".args"))),
              QStringLiteral("1\n") + page + u'\n');
    EXPECT_FALSE(QFileInfo::exists(page + QStringLiteral(".args")));
    // ... even when the position is then refused.
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Error in window position. Cannot continue")});
}

// onScreenCaptureMessage with wParam 1 reports the background-mode result in lParam. Result 1 with
// HideWindow 1 resets the mode to 0, shows a message and ends the program with code 0. Result 3
// with HideWindow 0 sets it to 1 and closes the panel. Status texts and messages need the panel,
// and result 4 does nothing.
TEST_F(HandlersTest, BackgroundModeResults) {
    struct Case {
        qint64 lParam;
        int hideWindow;
        bool panel;
        const char* status;  // nullptr: none
        const char* message; // nullptr: none
        int hideWindowAfter;
        int closes;
        bool ends;
    } cases[] = {
        {1, 0, true, "Normal screen capture recording...", nullptr, 0, 0, false},
        {1, 1, true, nullptr,
         "Background mode could not be setup! Recording will be reset to standard screen capture. "
         "Click OK to close Pellora Video Capture.",
         0, 0, true},
        {2, 0, true, "Background mode not enabled...", nullptr, 0, 0, false},
        {2, 0, false, nullptr, nullptr, 0, 0, false},
        {3, 0, true, "Background mode is now enabled...",
         "In order to enable Background mode Pellora Video Capture needs to close now. Please "
         "restart the program. ",
         1, 1, false},
        {3, 1, true, nullptr, nullptr, 1, 0, false},
        {3, 0, false, nullptr, nullptr, 0, 0, false},
        {4, 0, true, nullptr, nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lParam " << c.lParam << " HideWindow " << c.hideWindow
                                        << " panel " << c.panel);
        SetUp();
        panel = c.panel;
        settings().HideWindow = c.hideWindow;
        bool ended = false;
        // Ending the program surfaces here as ProcessEnded, carrying the exit code, so the loop
        // can go on to the next case.
        try {
            EXPECT_EQ(dispatcher.onScreenCaptureMessage(1, c.lParam), 1);
        } catch (const ProcessEnded& e) {
            ended = true;
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(status, c.status ? QStringList{QString::fromLatin1(c.status)} : QStringList{});
        EXPECT_EQ(world.shownMessages(),
                  c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_EQ(settings().HideWindow, c.hideWindowAfter);
        EXPECT_EQ(closes, c.closes);
        // A changed background mode is saved before anything else happens.
        EXPECT_EQ(saved(), c.hideWindow != c.hideWindowAfter);
        if (saved()) {
            EXPECT_TRUE(savedFile().contains(
                QStringLiteral("\r\nHideWindow: %1\r\n").arg(c.hideWindowAfter)));
        }
        world.clearShownMessages();
    }
}

// wParam 777 sets READY, 107 plays the last recording, and 102 shows a message and calls
// recordOrStop. 600 does nothing, so the status count stays at 1 and the action total at 2.
TEST_F(HandlersTest, CaptureProcessNotices) {
    EXPECT_EQ(dispatcher.onScreenCaptureMessage(777, 5), 1);
    EXPECT_EQ(status, QStringList{QStringLiteral("READY...")});
    EXPECT_EQ(dispatcher.onScreenCaptureMessage(107, 0), 1);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(recordOrStops, 0);
    EXPECT_EQ(dispatcher.onScreenCaptureMessage(102, 0), 1);
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Recording stopped. Please restart.")});
    EXPECT_EQ(recordOrStops, 1);
    EXPECT_EQ(dispatcher.onScreenCaptureMessage(600, 500), 1);
    EXPECT_EQ(status.size(), 1);
    EXPECT_EQ(plays + recordOrStops, 2);
}

// The frame answers 1 for TarvoSchedule, PushMessage and ScreenCaptureMessage, and std::nullopt
// for anything else. A PushMessage with lParam 1 stores wParam as the measured rate, while lParam
// 2 is answered but leaves the rate at 25.
TEST_F(HandlersTest, FrameRoutesItsThreeMessagesAndAnswersOne) {
    const RegisteredMessages& m = messages();
    EXPECT_EQ(dispatcher.routeFrameMessage(m.TarvoSchedule, 7, 7), 1);
    EXPECT_EQ(dispatcher.routeFrameMessage(m.PushMessage, 25, 1), 1);
    EXPECT_EQ(recordingState().MeasuredFps, 25.0);
    EXPECT_EQ(dispatcher.routeFrameMessage(m.PushMessage, 12, 2), 1); // ignored
    EXPECT_EQ(recordingState().MeasuredFps, 25.0);
    EXPECT_EQ(dispatcher.routeFrameMessage(m.ScreenCaptureMessage, 777, 0), 1);
    EXPECT_EQ(status, QStringList{QStringLiteral("READY...")});
    for (platform::MessageId other :
         {m.UpdateTarvo, m.ClonvyMessage, m.SliderPos, platform::WM_HOTKEY})
        EXPECT_EQ(dispatcher.routeFrameMessage(other, 1, 1), std::nullopt) << other;
}

// The panel answers TarvoMessage and ScreenCaptureMessage itself; with 5,5 it sets no status. It
// passes the level, record, pause and detection messages to the routes with their parameters
// unchanged, e.g. 88+40 arrives as 128. TarvoSchedule and SetGopherRecord are not the panel's.
TEST_F(HandlersTest, PanelRoutesToItsHandlers) {
    const RegisteredMessages& m = messages();
    EXPECT_EQ(dispatcher.routePanelMessage(m.TarvoMessage, 0, 0), 1);
    EXPECT_EQ(dispatcher.routePanelMessage(m.ScreenCaptureMessage, 5, 5), 1);
    EXPECT_TRUE(dispatcher.routePanelMessage(m.UpdateTarvo, 88 + 40, 88 + 30));
    EXPECT_TRUE(dispatcher.routePanelMessage(m.RecordStop, 0, 0x7B0002));
    EXPECT_TRUE(dispatcher.routePanelMessage(m.RecordPause, 1, 0x7A0002));
    EXPECT_TRUE(dispatcher.routePanelMessage(m.ClonvyMessage, 777, 777));
    EXPECT_EQ(dispatcher.routePanelMessage(m.TarvoSchedule, 7, 7), std::nullopt);
    EXPECT_EQ(dispatcher.routePanelMessage(m.SetGopherRecord, 0, 0), std::nullopt);
    EXPECT_EQ(calls, (QList<Call>{{QStringLiteral("level"), 128, 118},
                                  {QStringLiteral("record"), 0, 0x7B0002},
                                  {QStringLiteral("record"), 1, 0x7A0002},
                                  {QStringLiteral("detect"), 777, 777}}));
    EXPECT_TRUE(status.isEmpty());
}

// kRegisteredMessageNames lists the names in the same order as `ids`. Registering a name again
// must give the same id, and the id must map back to that name. The inner loop checks that every
// pair of ids differs.
TEST(RegisteredMessageNames, EachNameHasItsOwnStableNumber) {
    const RegisteredMessages& m = registerMessages();
    const platform::MessageId ids[] = {m.TarvoSchedule, m.PushMessage,    m.ScreenCaptureMessage,
                                       m.PacketReady,   m.UpdateTarvo,    m.TarvoMessage,
                                       m.ClonvyMessage, m.FilesToConvert, m.RecordStop,
                                       m.RecordPause,   m.SliderPos,      m.SetGopherRecord};
    for (size_t i = 0; i < std::size(ids); ++i) {
        const QString name = QString::fromLatin1(kRegisteredMessageNames[i].data(),
                                                 qsizetype(kRegisteredMessageNames[i].size()));
        EXPECT_EQ(platform::registerWindowMessage(name), ids[i]) << name.toStdString();
        EXPECT_EQ(platform::messageWireName(ids[i]), name);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
    // registerMessages returns the same object on every call.
    EXPECT_EQ(&registerMessages(), &m);
}

TEST_F(HandlersTest, ArgumentLinesOfTheSchedulerAndTheThemeSwitcher) {
    // String values are quoted even when they hold no blank; the format number 8 is not.
    EXPECT_EQ(schedulerArgumentLine(QStringLiteral("Pellora Video"), QStringLiteral("PLQap"),
                                    QStringLiteral("300,300,800,600"), 8,
                                    QStringLiteral("02:00:00"), QStringLiteral("/home/u/data")),
              QStringLiteral("-w \"Pellora Video\" -file \"PLQap\" -pos \"300,300,800,600\" -fmt 8 "
                             "-dur \"02:00:00\" -dir \"/home/u/data\""));
    EXPECT_EQ(themeSwitcherArgumentLine(ThemeJob::BasicTheme),
              QStringLiteral("-w \"Pellora Video\""));
    EXPECT_EQ(themeSwitcherArgumentLine(ThemeJob::BackgroundModeCheck),
              QStringLiteral("-w \"Pellora Video\" -enab 1"));
}

// Scheduler 0 means no attempt at startup. With 1, the start is tried and fails in the empty
// program folder, which shows exactly one message.
TEST_F(HandlersTest, SchedulerThatCannotBeStartedIsReported) {
    // The test program's folder holds no scheduler.
    settings().Scheduler = 0;
    startSchedulerAtStartup();
    EXPECT_TRUE(world.shownMessages().isEmpty());
    settings().Scheduler = 1;
    startSchedulerAtStartup();
    EXPECT_EQ(world.shownMessages(),
              QStringList{QStringLiteral("Cannot open the scheduler (file schedule.exe)")});
}

} // namespace
