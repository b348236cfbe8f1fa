#pragma once
// Process-wide facts that start-up establishes and every other part reads.
// Written on the user-interface thread during start-up only; read anywhere
// afterwards.

#include <QString>

namespace recorder {

struct StartupFacts {
    QString ProgramFolder;       // folder of the executable; the working directory
    bool ThumbDriveMode = false; // the command line holds the switch "th"
    QString ThumbDrive;          // mount point of the drive the program runs from
    bool IsVistaOrLater = true;  // this desktop counts as Windows 6 or later
    bool IsWindows8 = false;     // ... and never as Windows 8
    QString WindowsVersionText;  // names the real system
    bool IsAdmin = false;        // effective user id 0
    bool StartedByScheduler = false;
    QString RequestedFile;     // base name for the next recording ("file")
    QString RequestedPosition; // position text of a window to record ("pos")
    QString MainWindowTitle = QStringLiteral("Pellora Video");
    int FilterState = 0; // registration state of the program's own filters
    // Number of monitors; the desktop layer keeps it current.
    int Monitors = 1;
};

StartupFacts& facts();

// Fills the version facts from the running system (idempotent).
void detectSystemVersion(StartupFacts& f);

} // namespace recorder
