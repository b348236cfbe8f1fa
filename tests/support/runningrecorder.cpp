/*
 * Runs the recorder end to end for tests: the settings template is copied and adjusted, a test
 * video is played where the capture area lies, the program is started and its panel is awaited.
 * Tests then send record and pause keys as registered window messages, read status lines from the
 * trace and list the recordings. The destructor asks the frame window to close.
 */
#include "tests/support/runningrecorder.h"

#include "platform/bus/windowbus.h"
#include "platform/core/codepage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace testsupport {

RunningRecorder::RunningRecorder(std::initializer_list<std::pair<const char*, QString>> extra,
                                 const QStringList& answers, Wait wait) {
    // The first-run settings, with the capture area on the playing video.
    QDir().mkpath(world.dataFolder());
    QByteArray settings = TempWorld::readFile(builtProgramFolder() + "/Settings.ini");
    TempWorld::writeFile(settingsPath(), settings);
    set({{"Recording Folder: ", recordingFolder()},
         {"xTop: ", "200"},
         {"yTop: ", "120"},
         {"xBottom: ", "840"},
         {"yBottom: ", "480"},
         {"Screen: ", "1"},
         {"Video Preview: ", "0"},
         {"Max File Time: ", "0"},
         {"ShowStart: ", "0"},
         {"BasicTheme: ", "0"},
         {"AutoMark: ", "0"},
         {"Spekto: ", "1"},
         {"Audio Source: ", "VarAru5"},
         {"Audio Output: ", "Out"}});
    set(extra);
    QDir().mkpath(recordingFolder());
    if (!answers.isEmpty())
        world.answer(answers);
    // The video at left 200, top 120, 640 by 360 fills the capture area set above: 200 + 640 = 840
    // and 120 + 360 = 480.
    video = std::make_unique<PlayingVideo>(200, 120, 640, 360);
    recorder =
        std::make_unique<ProgramRunner>(QStringLiteral("PelloraVideo"), QStringList{}, world);
    // ready needs the panel window within 25 s and, unless only the window was asked for, "Panel
    // started" in the trace within a further 10 s.
    ready = waitUntil([] { return platform::findWindow(kPanel); }, 25000) &&
            (wait == Wait::PanelWindow ||
             waitUntil([this] { return trace().contains("Panel started"); }, 10000));
}

RunningRecorder::~RunningRecorder() {
    platform::postMessage(kFrame, platform::WM_CLOSE, 0, 0);
    // If the program is still running after 15 s, the runner's own destructor terminates or kills
    // it.
    recorder->waitForExit(15000);
}

void RunningRecorder::set(std::initializer_list<std::pair<const char*, QString>> values) {
    setSettings(settingsPath(), values);
}

void RunningRecorder::recordKey() {
    platform::sendMessage(kPanel, platform::registerWindowMessage("WM_RECORD_STOP_STR"), 0, 0);
}

void RunningRecorder::pauseKey() {
    platform::sendMessage(kPanel, platform::registerWindowMessage("WM_RECORD_PAUSE_STR"), 1, 0);
}

QStringList RunningRecorder::statusLines() const {
    QStringList lines;
    const QString text = QString::fromUtf8(trace());
    static const QRegularExpression status(QStringLiteral("Status: ([^\r\n]*)"));
    for (auto it = status.globalMatch(text); it.hasNext();)
        lines << it.next().captured(1);
    return lines;
}

QStringList RunningRecorder::recordings() const {
    return QDir(recordingFolder()).entryList(QDir::Files, QDir::Name);
}

void setSettings(const QString& path,
                 std::initializer_list<std::pair<const char*, QString>> values) {
    QByteArray file = TempWorld::readFile(path);
    QList<QByteArray> lines = file.split('\n');
    for (const auto& [key, value] : values) {
        const QByteArray entry = QByteArray(key) + platform::toAnsi(value) + '\r';
        bool found = false;
        for (QByteArray& line : lines)
            if (line.startsWith(key)) {
                line = entry;
                found = true;
            }
        if (!found) // a key the template leaves to its default
            lines.insert(lines.size() - (lines.last().isEmpty() ? 1 : 0), entry);
    }
    // A last line without its line end is not read: the file ends with one.
    if (!lines.last().isEmpty())
        lines.append(QByteArray());
    TempWorld::writeFile(path, lines.join('\n'));
}

void waitSeconds(double seconds) {
    QElapsedTimer clock;
    clock.start();
    // The cap runs one second past the wait, so the clock and not the deadline ends it: 2.5 s
    // polls for at most 3500 ms.
    waitUntil([&] { return clock.elapsed() >= seconds * 1000; }, int(seconds * 1000) + 1000);
}

bool pressAndWait(const std::function<void()>& press, const std::function<bool()>& effect,
                  int milliseconds) {
    press();
    return waitUntil(effect, milliseconds);
}

} // namespace testsupport
