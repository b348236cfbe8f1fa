// The main job's script on this build: a short MP4 recording of its playing
// test video through the panel; what it prints is checked against the files.

#include "mainjobrun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace mainjobtest;

TEST(MainJob, RecordsThePlayingVideoAndSaysWhatItRecorded) {
    QTemporaryDir out;
    // Five seconds of MP4 are recorded into a temporary folder, whose path goes both to the
    // script's --out and as runMainJob's second argument, so the files the script writes can be
    // checked against what it prints.
    const ScriptRun run = runMainJob({QStringLiteral("--seconds"), QStringLiteral("5"),
                                      QStringLiteral("--out"), out.path(), QStringLiteral("mp4")},
                                     out.path());
    // The expectation gives the file extension, the video and audio codec names and the number 16,
    // all checked by expectRecordedAsSaid.
    expectRecordedAsSaid(run, out.path(), {".mp4", "h264", "aac", 16});
}

TEST(MainJob, BadCommandLinesAreRefusedBeforeAnythingStarts) {
    // Each command line must end with exit code 2 and never print "run folder", so it is refused
    // before any run starts.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("flv")},
          QStringList{QStringLiteral("--seconds"), QStringLiteral("2")},
          QStringList{QStringLiteral("--seconds"), QStringLiteral("ten")},
          QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--window"), QStringLiteral("kde")},
          QStringList{QStringLiteral("mp4"), QStringLiteral("mpeg2")}}) {
        const ScriptRun run = runMainJob(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString() << "\n"
                                   << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("run folder"))) << run.output.toStdString();
    }
    // With --help the script exits with 0, and its text must name each of the five formats.
    const ScriptRun help = runMainJob({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* format : {"mp4", "wmv", "mpeg2", "dvd", "avi"})
        EXPECT_TRUE(help.output.contains(QLatin1String(format))) << format;
}

} // namespace
