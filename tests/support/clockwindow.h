#pragma once
// The clock face program's window on the test desktop, undecorated and kept
// above the other windows, for as long as the object lives.

#include <QByteArray>
#include <QProcess>
#include <QRect>

namespace testsupport {

class ClockFaceWindow {
public:
    explicit ClockFaceWindow(QRect where);
    ~ClockFaceWindow();
    ClockFaceWindow(const ClockFaceWindow&) = delete;
    ClockFaceWindow& operator=(const ClockFaceWindow&) = delete;

    // Waits until the window shows its first code on the screen.
    bool waitReady(int milliseconds = 15000);
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace testsupport
