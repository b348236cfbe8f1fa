/*
 * Starts the clock face program with the rect's x, y, width and height as its four arguments,
 * waits for the "ready" line it prints on standard output, and stops it when the object is
 * destroyed.
 */
#include "tests/support/clockwindow.h"

#include "tests/support/programrunner.h"

namespace testsupport {

ClockFaceWindow::ClockFaceWindow(QRect where) {
    process_.setProgram(QStringLiteral(PELLORA_CLOCKFACE_PROGRAM));
    process_.setArguments({QString::number(where.x()), QString::number(where.y()),
                           QString::number(where.width()), QString::number(where.height())});
    // Standard error goes straight to the test's own error output, while standard output stays
    // readable for the ready line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
}

ClockFaceWindow::~ClockFaceWindow() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // A polite terminate gets three seconds, then the process is killed and given three more
    // seconds to be reaped.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool ClockFaceWindow::waitReady(int milliseconds) {
    return waitUntil(
               [&] {
                   // output_ keeps growing across calls, so a ready line split over two reads
                   // still matches.
                   output_ += process_.readAllStandardOutput();
                   // An exited program also ends the wait early; the check after waitUntil then
                   // returns false, because no ready line came.
                   return output_.contains("ready\n") || process_.state() == QProcess::NotRunning;
               },
               milliseconds) &&
           output_.contains("ready\n");
}

} // namespace testsupport
