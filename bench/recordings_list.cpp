// Benchmark of the saved-recordings list on a large recording folder, on the
// running desktop.
//
//   recordings_list [ROUNDS] [FILES]
//
// Makes a few real short recordings with ffmpeg (MPEG-2, MP4, MPEG-4 AVI and
// Windows Media, each at a few lengths and two bit rates), copies them under
// FILES names in a temporary recording folder, each copy with its own time
// of last write over the past year and, but for Windows Media, its own size
// (a tail of zeros), adds some files the list leaves out, and has ffprobe
// read the length of a few copies of each type. Then, ROUNDS times:
//
//  - the rows alone: reading the folder into the list's rows, and sorting
//    them by each column;
//  - the window: opening the list as the main panel does, until it has
//    painted its rows, and a click on each column header, until the list has
//    painted again, first with no row selected and then with every row
//    selected; then closing it.
//
// Prints one markdown table row per measure: median and worst in ms, and
// the goal (1 s to open, 200 ms to sort).

#include "recorder/core/settingsstore.h"
#include "recorder/recordings/recordingentry.h"
#include "recorder/recordings/recordingrows.h"
#include "recorder/recordings/recordingsshell.h"
#include "recorder/recordings/windows/recordingslist.h"
#include "recorder/recordings/windows/viewdlg.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace recorder;

namespace {

struct Sample {
    const char* extension;
    QStringList codecs; // ffmpeg's output options
    bool padded;        // copies may carry a tail of zeros and still read whole
};

// Windows Media files name their length in the header, and a reader given
// more bytes than that does not find the length: those copies stay as made.
const Sample kSamples[] = {
    {"mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpeg"}, true},
    {"mp4", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}, true},
    {"avi", {"-c:v", "mpeg4", "-c:a", "mp2"}, true},
    {"wmv", {"-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf"}, false},
};
const int kLengths[] = {1, 2, 3};               // seconds
const char* const kRates[] = {"300k", "1200k"}; // video bit rates

const char* const kStems[] = {"Meeting",  "demo",   "Lecture", "clip",   "Game",
                              "tutorial", "Screen", "call",    "Review", "bug"};

// Runs a program to its end; false (with its output) when it fails.
bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) ||
        p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "recordings_list: %s failed:\n%s\n", qPrintable(program),
                     p.readAll().constData());
        return false;
    }
    return true;
}

// The length ffprobe reads from a file, in seconds; 0 when it reads none.
double probedLength(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    if (!p.waitForFinished(30000))
        return 0;
    return p.readAllStandardOutput().trimmed().toDouble();
}

struct SampleFile {
    QString path;
    bool padded;
};

// The real recordings the folder is made of, in `dir`.
std::vector<SampleFile> makeSamples(const QString& dir) {
    std::vector<SampleFile> made;
    for (const Sample& s : kSamples) {
        for (int seconds : kLengths) {
            for (const char* rate : kRates) {
                const QString path = QStringLiteral("%1/sample%2-%3.%4")
                                         .arg(dir)
                                         .arg(seconds)
                                         .arg(QLatin1String(rate), QLatin1String(s.extension));
                const QString source =
                    QStringLiteral("testsrc=size=320x240:rate=15:duration=%1").arg(seconds);
                const QString tone = QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
                if (!run(QStringLiteral("ffmpeg"),
                         QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source, "-f",
                                     "lavfi", "-i", tone, "-b:v", rate} +
                             s.codecs + QStringList{path}))
                    return {};
                made.push_back(SampleFile{path, s.padded});
            }
        }
    }
    return made;
}

// A deterministic spread of numbers.
class Spread {
public:
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }

private:
    std::uint32_t s_ = 0x2545F491u;
};

// Fills `folder` with `count` copies of the samples and a few files the list
// does not show; false when a file cannot be written.
bool fillFolder(const QString& folder, const std::vector<SampleFile>& samples, int count) {
    std::vector<QByteArray> contents;
    for (const SampleFile& s : samples) {
        QFile f(s.path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        contents.push_back(f.readAll());
    }
    Spread spread;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        const size_t which = size_t(spread.next() % contents.size());
        const QString extension = QFileInfo(samples[which].path).suffix();
        const qsizetype tail = samples[which].padded ? qsizetype(spread.next() % 65536) : 0;
        const QString name = QStringLiteral("%1 %2.%3")
                                 .arg(QLatin1String(kStems[spread.next() % std::size(kStems)]))
                                 .arg(i, 4, 10, QLatin1Char('0'))
                                 .arg(i % 7 == 0 ? extension.toUpper() : extension);
        QFile f(folder + u'/' + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(contents[which]) != contents[which].size() ||
            f.write(QByteArray(tail, '\0')) != tail ||
            !f.setFileTime(now.addSecs(-qint64(spread.next() % (365 * 86400))),
                           QFileDevice::FileModificationTime))
            return false;
    }
    for (int i = 0; i < count / 50; ++i) {
        QFile f(folder + QStringLiteral("/notes %1.txt").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write("notes\n") < 0)
            return false;
    }
    return true;
}

// Handles what is pending, then paints the list's rows at once.
void settle(ViewDlg* list) {
    QApplication::processEvents();
    list->list()->viewport()->repaint();
}

struct Figures {
    std::vector<double> ms;
    void add(const QElapsedTimer& t) { ms.push_back(double(t.nsecsElapsed()) / 1e6); }
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double worst() const { return *std::max_element(ms.begin(), ms.end()); }
};

const char* const kColumnNames[RecordingColumnCount] = {"File Name", "Type", "Size (MB)",
                                                        "Modified", "DVD size (MB)"};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int files = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/pellora-recordings.XXXXXX"));
    const QString samplesDir = work.path() + QStringLiteral("/samples");
    const QString folder = work.path() + QStringLiteral("/recordings");
    QDir().mkpath(samplesDir);
    QDir().mkpath(folder);
    std::fprintf(stderr, "recordings_list: making the sample recordings\n");
    const std::vector<SampleFile> samples = makeSamples(samplesDir);
    if (samples.empty())
        return 1;
    if (!fillFolder(folder, samples, files)) {
        std::fprintf(stderr, "recordings_list: cannot fill %s\n", qPrintable(folder));
        return 1;
    }
    // The copies are recordings a reader takes whole: the first few of each
    // type give their length.
    std::map<QString, int> probed;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        int& done = probed[info.suffix().toLower()];
        if (info.suffix() == QLatin1String("txt") || done == 3)
            continue;
        ++done;
        if (probedLength(info.filePath()) <= 0) {
            std::fprintf(stderr, "recordings_list: %s does not read as a recording\n",
                         qPrintable(info.filePath()));
            return 1;
        }
    }

    settingsStore().record.RecordingFolder = folder;
    settingsStore().StillFolder = folder + QStringLiteral("/Still");
    settingsStore().record.MakeDVD = false;
    DesktopShell shell;

    std::map<std::string, Figures> figures;
    size_t listed = 0;
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "recordings_list: round %d of %d\n", round + 1, rounds);
        // The rows alone.
        RecordingRows rows;
        QElapsedTimer t;
        t.start();
        if (!rows.fill(folder)) {
            std::fprintf(stderr, "recordings_list: the folder cannot be listed\n");
            return 1;
        }
        figures["rows: read the folder"].add(t);
        listed = rows.rows.size();
        for (int c = 0; c < RecordingColumnCount; ++c) {
            t.start();
            rows.sortBy(c);
            figures[std::string("rows: sort by ") + kColumnNames[c]].add(t);
        }

        // The window.
        t.start();
        ViewDlg* list = openRecordingsList(shell, nullptr, true);
        settle(list);
        figures["window: open"].add(t);
        if (size_t(list->list()->rowCount()) != listed) {
            std::fprintf(stderr, "recordings_list: the window shows %d rows, not %zu\n",
                         list->list()->rowCount(), listed);
            return 1;
        }
        for (int c = 0; c < RecordingColumnCount; ++c) {
            t.start();
            list->columnClicked(c);
            settle(list);
            figures[std::string("window: sort by ") + kColumnNames[c]].add(t);
        }
        // The same with every row selected (Ctrl+A): the selection moves
        // with the rows.
        list->list()->selectAll();
        settle(list);
        for (int c = 0; c < RecordingColumnCount; ++c) {
            t.start();
            list->columnClicked(c);
            settle(list);
            figures[std::string("window: sort by ") + kColumnNames[c] + ", every row selected"].add(
                t);
        }
        if (size_t(list->list()->selectionModel()->selectedRows().size()) != listed) {
            std::fprintf(stderr, "recordings_list: the selection did not stay with the rows\n");
            return 1;
        }
        list->closeList();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    const auto row = [&](const std::string& name, double goal) {
        const Figures& f = figures.at(name);
        std::printf("| recordings list, %zu files: %s | %.1f ms | %.1f ms | < %.0f ms | %s |\n",
                    listed, name.c_str(), f.median(), f.worst(), goal,
                    f.worst() < goal ? "yes" : "**no**");
        return f.worst() < goal;
    };
    bool met = row("window: open", 1000);
    for (const char* c : kColumnNames)
        met &= row(std::string("window: sort by ") + c, 200);
    for (const char* c : kColumnNames)
        met &= row(std::string("window: sort by ") + c + ", every row selected", 200);
    row("rows: read the folder", 1000);
    for (const char* c : kColumnNames)
        row(std::string("rows: sort by ") + c, 200);
    return met ? 0 : 3;
}
