#pragma once
// A private world for one test: a temporary home with its own data, config
// and videos folders, a program folder holding the shipped templates, the
// message boxes answered from a script and logged, and the process-end hook
// turned into an exception.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace testsupport {

// Thrown instead of ending the process.
struct ProcessEnded : std::runtime_error {
    explicit ProcessEnded(int c) : std::runtime_error("process ended"), code(c) {}
    int code;
};

class TempWorld {
public:
    TempWorld();
    ~TempWorld();

    QString root() const { return dir_.path(); }
    QString home() const { return root() + QStringLiteral("/home"); }
    QString programFolder() const { return root() + QStringLiteral("/program"); }
    QString dataFolder() const;   // XDG data home + "/Pellora Video Capture 7"
    QString videosFolder() const; // $HOME/Videos

    // Answers for the next message boxes ("yes", "no", "ok", "cancel").
    void answer(const QStringList& answers);
    // The texts shown so far, one per box.
    QStringList shownMessages() const;
    void clearShownMessages();

    // Environment for a child program living in this world.
    QStringList environment() const;

    // Puts a desktop handler ("xdg-open") first on the search path, for
    // this process and the programs it starts from now on, until
    // removeDesktopOpener(): it writes each file, folder or address it is
    // given as a line of openedLog().
    void installDesktopOpener();
    void removeDesktopOpener();
    QString openedLog() const { return root() + QStringLiteral("/opened.txt"); }
    QStringList opened() const;

    static QByteArray readFile(const QString& path);
    static bool writeFile(const QString& path, const QByteArray& bytes);

private:
    QTemporaryDir dir_;
    QByteArray saved_[8];
    QByteArray savedPath_;
    bool openerInstalled_ = false;
};

} // namespace testsupport
