// DVD folders: the suffix test, the description file, what starting an
// authoring does to the folder, the progress decisions and the monitor.

#include "recordingsworld.h"

#include "recorder/core/settingsstore.h"
#include "recorder/recordings/dvdauthoring.h"
#include "recorder/recordings/dvdmonitor.h"
#include "tests/support/programrunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <mutex>

using namespace recorder;

// A name counts as DVD when it holds .dvd.mpg in any letter case. Text may follow, as in
// a.dvd.mpg.b, but the dot before dvd is required, so dvd.mpg and clipdvd.mpg fail.
TEST(DvdNames, SuffixTest) {
    const struct {
        const char* name;
        bool dvd;
    } cases[] = {
        {"clip.DVD.MPG", true}, {"clip.dvd.mpg", true},  {"a.dvd.mpg.b", true},
        {"clip.mpg", false},    {"clip.dvd.avi", false}, {"dvd.mpg", false},
        {"x.y.dvd.mpg", true},  {"clipdvd.mpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDvdRecordingName(QString::fromUtf8(c.name)), c.dvd) << c.name;
}

TEST(DvdNames, DescriptionFileHasItsTenLines) {
    const QByteArray text = dvdDescription(QStringLiteral("/r/DVDs/Evening news.dvd"),
                                           QStringLiteral("/r/Evening news.dvd.mpg"));
    // Each line ends in \r\n. Splitting at \n gives ten lines ending in \r plus an empty last
    // piece.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 11); // ten lines, each ended
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], "<dvdauthor dest=\"/r/DVDs/Evening news.dvd\">\r");
    EXPECT_EQ(lines[1], "    <vmgm />\r");
    EXPECT_EQ(lines[2], "    <titleset>\r");
    EXPECT_EQ(lines[3], "        <titles>\r");
    // This line is indented with three tabs where the others use spaces; the test pins these bytes
    // exactly.
    EXPECT_EQ(lines[4], "\t\t\t<pgc>\r");
    // Chapter marks run every ten minutes from 0 to 03:00:00, nineteen marks in all.
    EXPECT_EQ(lines[5], "                <vob file=\"/r/Evening news.dvd.mpg\" "
                        "chapters=\"0,10:00,20:00,30:00,40:00,50:00,01:00:00,01:10:00,01:20:00,"
                        "01:30:00,01:40:00,01:50:00,02:00:00,02:10:00,02:20:00,02:30:00,02:40:00,"
                        "02:50:00,03:00:00\"/>\r");
    EXPECT_EQ(lines[6], "            </pgc>\r");
    EXPECT_EQ(lines[7], "        </titles>\r");
    EXPECT_EQ(lines[8], "    </titleset>\r");
    EXPECT_EQ(lines[9], "</dvdauthor>\r");
}

// The &, ", < and > characters in the folder name are written as entities, so dest stays a single
// quoted attribute value.
TEST(DvdNames, NamesWithMarkupCharactersStayOneAttribute) {
    const QByteArray text = dvdDescription(QStringLiteral("/r/DVDs/Tom & \"Jerry\" <1>.dvd"),
                                           QStringLiteral("/r/a.mpg"));
    EXPECT_TRUE(text.startsWith(
        "<dvdauthor dest=\"/r/DVDs/Tom &amp; &quot;Jerry&quot; &lt;1&gt;.dvd\">\r\n"));
}

// dvdVideoFormat reads the frame height from the MPEG sequence header. When no header is found, it
// falls back to the DvdMode setting.
TEST_F(RecordingsWorld, TvStandardComesFromTheRecordingsFrameHeight) {
    // An MPEG sequence header: 720 wide, then the height.
    const auto withHeight = [](int height) {
        // The 14 bytes are a pack start code, six bytes of junk, then the sequence header code 00
        // 00 01 B3, so the search must skip past the first start code.
        QByteArray b("\x00\x00\x01\xBA junk \x00\x00\x01\xB3", 14);
        // Width and height take 12 bits each over three bytes. For a height of 576, the bytes are
        // 720>>4 = 45, then 0<<4 | 576>>8 = 2, then 576 & 0xFF = 64.
        b += char(720 >> 4);
        b += char(((720 & 0xF) << 4) | (height >> 8));
        b += char(height & 0xFF);
        b += QByteArray(8, '\0');
        return b;
    };
    // A height of 576 reads as PAL and 480 as NTSC.
    TempWorld::writeFile(path("pal.dvd.mpg"), withHeight(576));
    TempWorld::writeFile(path("ntsc.dvd.mpg"), withHeight(480));
    TempWorld::writeFile(path("none.dvd.mpg"), "no header");
    EXPECT_EQ(dvdVideoFormat(path("pal.dvd.mpg")), "PAL");
    EXPECT_EQ(dvdVideoFormat(path("ntsc.dvd.mpg")), "NTSC");
    // With an unreadable header or no file at all, the DvdMode bits decide.
    settingsStore().record.DvdMode = 1 | 4; // DVD, PAL
    EXPECT_EQ(dvdVideoFormat(path("none.dvd.mpg")), "PAL");
    settingsStore().record.DvdMode = 1 | 2; // DVD, NTSC
    EXPECT_EQ(dvdVideoFormat(path("missing.dvd.mpg")), "NTSC");
}

// Both rows are DVD files, but only the first chosen row, the newer Evening news, is authored.
TEST_F(RecordingsWorld, MakeDvdAuthorsTheFirstChosenRow) {
    const QDateTime now = QDateTime::currentDateTime();
    makeFile("Evening news.dvd.mpg", 5000, now);
    makeFile("Later.dvd.mpg", 5000, now.addSecs(-10));
    const RecordingRows rows = rowsChoosing({"Evening news.dvd.mpg", "Later.dvd.mpg"});

    const ListOutcome out = makeDvdFolders(shell, rows);
    EXPECT_TRUE(out.closeList);
    EXPECT_TRUE(out.showDvdProgress);
    const QString dvdFolder = folder() + "/DVDs/Evening news.dvd";
    const QString xml = world.dataFolder() + "/DA/dvdauth.xml";
    // started records each start as program and arguments joined by |. Here these are -x, the
    // description file in the data folder's DA folder, and the TV standard last.
    EXPECT_EQ(started, QStringList{authoringToolPath() + "|-x|" + xml + "|NTSC"});
    EXPECT_TRUE(authoringToolPath().endsWith("/DA/dvdauthor"));
    EXPECT_EQ(TempWorld::readFile(xml), dvdDescription(dvdFolder, path("Evening news.dvd.mpg")));
    // The DVD folder and its AUDIO_TS subfolder exist as soon as the tool is started.
    EXPECT_TRUE(QDir(dvdFolder).exists());
    EXPECT_TRUE(QDir(dvdFolder + "/AUDIO_TS").exists());
    const DvdState& st = dvdState();
    // DvdInProgress goes from -1 to 0 once the tool starts. The source name and the folder are
    // kept in dvdState.
    EXPECT_EQ(st.DvdInProgress, 0);
    EXPECT_EQ(st.DvdSourceName, "Evening news.dvd.mpg");
    EXPECT_EQ(st.DvdFolder, dvdFolder);
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

// Every refusal keeps the list open and leaves DvdInProgress at -1.
TEST_F(RecordingsWorld, MakeDvdRefusals) {
    makeFile("clip.mpg");
    makeFile("d.dvd.mpg");
    const struct {
        QStringList chosen;
        const char* message;
    } cases[] = {
        {{}, "No items selected"},
        {{"clip.mpg"}, "File extension must be .dvd.mpg (DVD/NTSC or DVD/PAL video format"},
    };
    for (const auto& c : cases) {
        world.clearShownMessages();
        // An empty choice and a name without .dvd.mpg each give exactly one message.
        EXPECT_FALSE(makeDvdFolders(shell, rowsChoosing(c.chosen)).closeList);
        EXPECT_EQ(world.shownMessages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(dvdState().DvdInProgress, -1);
    }
    // The tool cannot be started.
    world.clearShownMessages();
    // With startWorks false every start fails, which is reported as a missing or unopenable tool.
    startWorks = false;
    EXPECT_FALSE(makeDvdFolders(shell, rowsChoosing({"d.dvd.mpg"})).closeList);
    EXPECT_EQ(
        world.shownMessages(),
        QStringList{"Cannot find or open file dvdauthor.exe. Cannot make DVD folders and files."});
    EXPECT_EQ(dvdState().DvdInProgress, -1);
    // No place for the description file.
    startWorks = true;
    started.clear();
    world.clearShownMessages();
    // With the DA folder gone the description file cannot be written, and that is the refusal
    // reported.
    QDir(folder() + "/DVDs").removeRecursively();
    QDir(world.dataFolder() + "/DA").removeRecursively();
    EXPECT_FALSE(makeDvdFolders(shell, rowsChoosing({"d.dvd.mpg"})).closeList);
    EXPECT_EQ(world.shownMessages(),
              QStringList{"Cannot save XML file in folder " + world.dataFolder() +
                          "/DA/dvdauth.xml. The folder doesn't exit or access is denied."});
    // While the progress dialog is shown, nothing at all.
    world.clearShownMessages();
    // While ProgressShown is set, even an invalid choice returns at once, with no message and no
    // start.
    dvdState().ProgressShown = true;
    EXPECT_FALSE(makeDvdFolders(shell, rowsChoosing({"clip.mpg"})).closeList);
    EXPECT_TRUE(world.shownMessages().isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(RecordingsWorld, AnExistingDvdFolderIsClearedOnlyWhenAllowed) {
    makeFile("d.dvd.mpg");
    const QString dvd = folder() + "/DVDs/d.dvd";
    for (const char* f :
         {"/VIDEO_TS/VTS_01_1.VOB", "/AUDIO_TS/x.bin", "/keep.txt", "/VIDEO_TS/sub/inner.bin"})
        TempWorld::writeFile(dvd + QLatin1String(f), "old");

    // Answering no leaves the old folder's files untouched and starts nothing.
    world.answer({"no"});
    EXPECT_FALSE(makeDvdFolders(shell, rowsChoosing({"d.dvd.mpg"})).closeList);
    EXPECT_EQ(world.shownMessages(),
              QStringList{"DVD folder \"" + dvd + "\" already exists. Overwrite?"});
    EXPECT_TRUE(QFile::exists(dvd + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_TRUE(QFile::exists(dvd + "/AUDIO_TS/x.bin"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(dvdState().DvdInProgress, -1);

    world.answer({"yes"});
    // After yes, only files directly inside VIDEO_TS and AUDIO_TS are removed. keep.txt at the top
    // and files in deeper folders stay, and the tool is started once.
    EXPECT_TRUE(makeDvdFolders(shell, rowsChoosing({"d.dvd.mpg"})).closeList);
    EXPECT_FALSE(QFile::exists(dvd + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_FALSE(QFile::exists(dvd + "/AUDIO_TS/x.bin"));
    EXPECT_TRUE(QFile::exists(dvd + "/VIDEO_TS/sub/inner.bin")) << "sub-folders stay";
    EXPECT_TRUE(QFile::exists(dvd + "/keep.txt"));
    EXPECT_EQ(started.size(), 1);
}

TEST_F(RecordingsWorld, DvdFolderCommandsOfTheList) {
    makeFile("d.dvd.mpg");
    const RecordingRows rows = rowsChoosing({"d.dvd.mpg"});
    const QString dvd = folder() + "/DVDs/d.dvd";
    const QString vob = dvd + "/VIDEO_TS/VTS_01_1.VOB";
    // openable lists the only path that opens, so both the VOB and the DVD folder fail to open.
    openable = {QStringLiteral("nothing")};
    playDvdFiles(shell, rows);
    openDvdFolder(shell, rows);
    // playDvdFiles tries the first VOB of the title set. openDvdFolder tries the DVD folder and
    // then the DVDs folder, and that last try shows no message.
    EXPECT_EQ(opened, (QStringList{vob, dvd, folder() + "/DVDs"}));
    EXPECT_EQ(world.shownMessages(), (QStringList{"2 Cannot find or play file \"" + vob + "\"",
                                                  "1 Cannot find or play file \"" + dvd + "\""}));
    // No row: the DVDs folder, quietly.
    opened.clear();
    world.clearShownMessages();
    // With no row chosen, only the DVDs folder is tried, and nothing is shown.
    openDvdFolder(shell, rowsChoosing({}));
    EXPECT_EQ(opened, QStringList{folder() + "/DVDs"});
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(RecordingsWorld, StopMakingDvdFilesClosesTheTool) {
    // stopMakingDvd sets DvdStop and sends WM_CLOSE to the window found by the tool's title.
    windows = {authoringToolTitle()};
    stopMakingDvd(shell);
    EXPECT_TRUE(dvdState().DvdStop);
    EXPECT_EQ(sent, QStringList{authoringToolTitle() + "|WM_CLOSE"});
    sent.clear();
    // A window titled plainly dvdauthor is closed too.
    windows = {QStringLiteral("dvdauthor")};
    stopMakingDvd(shell);
    EXPECT_EQ(sent, QStringList{"dvdauthor|WM_CLOSE"});
}

namespace {

// The source is 1,000,000,000 bytes, so byte counts turn into percentages directly: 500,000,000
// bytes is 50.
DvdProgress gigabyteSource() {
    return DvdProgress(QStringLiteral("news.dvd.mpg"), 1000000000,
                       QStringLiteral("/r/DVDs/news.dvd"));
}

} // namespace

TEST(DvdProgressPolls, BarAndTextFollowTheOutput) {
    DvdProgress p = gigabyteSource();
    // The arguments are the bytes written so far, whether the tool still runs and whether it
    // failed.
    const DvdPoll poll = p.poll(500000000, true, false);
    EXPECT_EQ(poll.progress, 50);
    // 500,000,000 / 1,048,576 = 476.837, printed with two decimals as 476.84 MB.
    EXPECT_EQ(poll.text, "File: news.dvd.mpg  476.84 MB");
    EXPECT_EQ(poll.end, DvdPoll::End::None);
    // While output grows, the next poll comes after 250 ms.
    EXPECT_EQ(poll.nextDelayMs, 250);
}

TEST(DvdProgressPolls, DoneOnlyAfterTwentyPollsWithOutputAndTheToolGone) {
    DvdProgress p = gigabyteSource();
    // Twenty polls with growing output, even with the tool gone, do not end the run.
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(p.poll(20000 * i, false, false).end, DvdPoll::End::None) << i;
    // The 21st poll does not end either while the tool still runs.
    EXPECT_EQ(p.poll(5000000, true, false).end, DvdPoll::End::None) << "still running";
    // The next poll, with more output and the tool gone, ends with Done.
    const DvdPoll done = p.poll(6000000, false, false);
    EXPECT_EQ(done.end, DvdPoll::End::Done);
    EXPECT_EQ(done.text, "Done");
}

TEST(DvdProgressPolls, StallsSlowThePollsAndCountSeconds) {
    DvdProgress p = gigabyteSource();
    // After 21 growing polls, 2,100,000 bytes are written.
    for (int i = 1; i <= 21; ++i)
        p.poll(100000 * i, true, false);
    const std::int64_t held = 2100000;
    QStringList texts;
    // Twelve polls then see the same size. The first nine keep the size text (2,100,000 /
    // 1,048,576 = 2.00 MB); from the tenth on, the text counts up from 0, one step per poll.
    for (int i = 0; i < 12; ++i)
        texts << p.poll(held, true, false).text;
    EXPECT_EQ(texts[8], "File: news.dvd.mpg  2.00 MB") << "nine stalls: still the size";
    EXPECT_EQ(texts[9], "Fixing. Please wait...0");
    EXPECT_EQ(texts[10], "Fixing. Please wait...1");
    EXPECT_EQ(texts[11], "Fixing. Please wait...2");
    // While stalled, polls come every 1000 ms, so each step of the count is about a second.
    EXPECT_EQ(p.delayMs(), 1000);
    // One more byte resets the stall count to 0 and the delay to 250 ms.
    const DvdPoll grew = p.poll(held + 1, true, false);
    EXPECT_EQ(grew.nextDelayMs, 250);
    EXPECT_TRUE(grew.text.startsWith("File: "));
    EXPECT_EQ(p.stalls(), 0);
}

TEST(DvdProgressPolls, ErrorEnds) {
    {
        DvdProgress p = gigabyteSource();
        // With no output, 40 polls pass quietly. The 41st ends with NoVob and names the first VOB
        // file.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(p.poll(0, true, false).end, DvdPoll::End::None);
        const DvdPoll none = p.poll(0, true, false);
        EXPECT_EQ(none.end, DvdPoll::End::NoVob);
        EXPECT_EQ(none.message,
                  "Cannot open or read VOB file /r/DVDs/news.dvd/VIDEO_TS/VTS_01_1.VOB");
    }
    {
        DvdProgress p = gigabyteSource();
        // Output stuck at 500 bytes passes 100 polls and ends on the 101st with Error.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(p.poll(500, true, false).end, DvdPoll::End::None);
        const DvdPoll little = p.poll(500, true, false);
        EXPECT_EQ(little.end, DvdPoll::End::Error);
        EXPECT_EQ(little.message, "Error making the DVD folder /r/DVDs/news.dvd");
    }
    {
        // A tool that failed made no DVD, whatever it wrote.
        DvdProgress p = gigabyteSource();
        // A failed tool ends the run on the first poll with Failed, even with 900,000 bytes
        // written.
        const DvdPoll failed = p.poll(900000, false, true);
        EXPECT_EQ(failed.end, DvdPoll::End::Failed);
        EXPECT_EQ(failed.message, "Error making the DVD folder /r/DVDs/news.dvd");
    }
}

// The monitor thread with files and windows of its own choosing.
class DvdMonitorRun : public ::testing::Test {
protected:
    // DvdInProgress starts at 0, as after a start. Each sink callback becomes one line in events
    // so the tests can check the order.
    void SetUp() override {
        dvdState().DvdInProgress = 0;
        job.sourceName = "s.dvd.mpg";
        job.sourcePath = "/r/s.dvd.mpg";
        job.dvdFolder = "/r/DVDs/s.dvd";
        job.toolTitle = "tool";
        sink.setProgress = [this](int v) { add(QString::number(v)); };
        sink.setText = [this](const QString& t) { add(t); };
        sink.showMessage = [this](const QString& t) { add("message " + t); };
        sink.openDvdFolder = [this] { add("open folder"); };
        sink.finished = [this] { add("finished"); };
    }
    // The monitor calls the sink from its own thread, so events is touched only under the mutex.
    void add(const QString& s) {
        std::lock_guard<std::mutex> lock(mutex);
        events << s;
    }
    // Returns a copy taken under the lock, so it can be read while the thread still adds lines.
    QStringList seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    DvdMonitorJob job;
    DvdMonitorSink sink;
    DvdMonitorProbe probe;
    std::mutex mutex;
    QStringList events;
};

// A length of -1 and a length of 0 each stop the monitor with one message and no progress lines.
TEST_F(DvdMonitorRun, MissingOrEmptySourceEndsAtOnce) {
    for (const std::int64_t length : {std::int64_t(-1), std::int64_t(0)}) {
        events.clear();
        dvdState().DvdInProgress = 0;
        probe.fileLength = [length](const QString&) { return length; };
        DvdMonitor m(job, sink, probe);
        // waitUntil polls for up to 5 s until the monitor's thread has stopped.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !m.running(); }, 5000));
        EXPECT_EQ(seen(), QStringList{length < 0 ? "message Cannot open file /r/s.dvd.mpg"
                                                 : "message File size is zero"});
        EXPECT_EQ(dvdState().DvdInProgress, -1);
    }
}

// makeDvd adds opening the DVD folder after Done.
TEST_F(DvdMonitorRun, RunsToDoneAndOpensTheFolderWithMakeDvd) {
    job.makeDvd = true;
    // The tool fills the title's VOB files one after another (here of 500,000
    // bytes; a title set has at most nine): every one of them counts.
    constexpr std::int64_t kPart = 500000;
    std::atomic<int> vobPolls{0};
    // The source is 4,000,000 bytes, and each poll of part 1 adds 200,000 written bytes spread
    // over 500,000-byte parts. After 3 polls, part 1 is 500,000, part 2 is 100,000 and part 3
    // reads -1. By 20 polls all eight parts are full.
    probe.fileLength = [&](const QString& path) -> std::int64_t {
        if (path == job.sourcePath)
            return 4000000;
        static const QRegularExpression vob(QStringLiteral("VTS_01_([1-9])\\.VOB$"));
        const QRegularExpressionMatch m = vob.match(path);
        if (!m.hasMatch())
            return -1;
        const int part = m.captured(1).toInt();
        if (part == 1)
            ++vobPolls;
        const std::int64_t written = 200000 * std::min(vobPolls.load(), 20);
        const std::int64_t here = std::min(written - (part - 1) * kPart, kPart);
        return here > 0 ? here : -1;
    };
    // The tool window exists until part 1 has been polled 20 times, so it goes once all bytes are
    // written.
    probe.windowExists = [&](const QString& title) { return title == "tool" && vobPolls < 20; };
    DvdMonitor m(job, sink, probe);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.running(); }, 15000));
    const QStringList s = seen();
    ASSERT_GE(s.size(), 4);
    // The run ends with 100, Done, opening the folder and finished, in that order.
    EXPECT_EQ(s.mid(s.size() - 4), (QStringList{"100", "Done", "open folder", "finished"}));
    EXPECT_EQ(dvdState().DvdInProgress, -1);
}

// Whoever waits for the monitor to stop is told once, last, and only when
// it has stopped, however it ended.
TEST_F(DvdMonitorRun, TheEndIsToldLastOnceTheMonitorHasStopped) {
    struct Case {
        const char* name;
        std::int64_t sourceLength;
        bool stop;
    } cases[] = {
        {"missing source", -1, false},
        {"empty source", 0, false},
        {"stopped", 1000, true},
        {"tool failed", 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        dvdState().DvdInProgress = 0;
        // Every path gets the same length. The missing and empty sources end before polling; the
        // other two start polling.
        probe.fileLength = [&c](const QString&) { return c.sourceLength; };
        // Without a stop the tool is gone at once, having failed.
        probe.windowExists = [&c](const QString&) { return c.stop; };
        // toolFailed is always true, so the case without a stop ends as failed once the window is
        // gone.
        probe.toolFailed = [] { return true; };
        std::atomic<bool> runningWhenTold{true};
        std::atomic<int> inProgressWhenTold{0};
        DvdMonitor* monitor = nullptr;
        std::mutex started;
        // ended reads the monitor pointer, so it first takes the started mutex, which is held
        // until the pointer is set.
        sink.ended = [&] {
            std::lock_guard<std::mutex> lock(started);
            runningWhenTold = monitor->running();
            inProgressWhenTold = dvdState().DvdInProgress.load();
            add("ended");
        };
        {
            // The lock is taken before the monitor exists, so an ended call from a quick end waits
            // until monitor points at m.
            std::unique_lock<std::mutex> lock(started);
            DvdMonitor m(job, sink, probe);
            monitor = &m;
            lock.unlock();
            if (c.stop) {
                dvdState().DvdStop = true;
                m.wake();
            }
            // The wait stays inside the block so m still exists while ended runs.
            ASSERT_TRUE(testsupport::waitUntil([&] { return seen().contains("ended"); }, 5000));
        }
        const QStringList s = seen();
        EXPECT_EQ(s.count("ended"), 1);
        EXPECT_EQ(s.last(), "ended");
        // ended must run after the thread has stopped and after DvdInProgress is back to -1.
        EXPECT_FALSE(runningWhenTold);
        EXPECT_EQ(inProgressWhenTold, -1);
    }
}

TEST_F(DvdMonitorRun, StopEndsTheMonitorAtOnce) {
    // Sizes never change and the window stays, so only the stop can end this run.
    probe.fileLength = [](const QString&) { return std::int64_t(1000); };
    probe.windowExists = [](const QString&) { return true; };
    DvdMonitor m(job, sink, probe);
    dvdState().DvdStop = true;
    // wake prompts the monitor to look at DvdStop. The 1000 ms bound checks that it then stops
    // promptly and ends with finished.
    m.wake();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.running(); }, 1000));
    EXPECT_EQ(seen().last(), "finished");
    EXPECT_EQ(dvdState().DvdInProgress, -1);
}
