/*
 * Sets up and takes down the private world of one test. The constructor saves the eight variables
 * of kVariables and points them into the temporary folder. It also reloads the message box script,
 * turns the process-end hook into a ProcessEnded throw, points both registry hives at files in the
 * world and copies the shipped templates into the program folder. The destructor restores the
 * saved values and resets those hooks. environment() passes the same paths on to a child program,
 * and the desktop opener changes PATH until it is removed.
 */
#include "tests/support/tempworld.h"

#include "platform/core/messagebox.h"
#include "platform/core/processexit.h"
#include "platform/core/registry.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace testsupport {
namespace {

// The variables the world overrides, in the same order as saved_; both loops count eight of them,
// so this list, saved_ and the loops must keep the same length.
const char* const kVariables[] = {"HOME",
                                  "XDG_DATA_HOME",
                                  "XDG_CONFIG_HOME",
                                  "PELLORA_MSGBOX_LOG",
                                  "PELLORA_MSGBOX_SCRIPT",
                                  "PELLORA_TRACE_LOG",
                                  "XDG_VIDEOS_DIR",
                                  "XDG_CACHE_HOME"};

} // namespace

TempWorld::TempWorld() {
    // Saved before anything changes; an unset variable reads back as a default-constructed, null
    // QByteArray, which the destructor's isNull check turns back into an unset variable.
    for (int i = 0; i < 8; ++i)
        saved_[i] = qgetenv(kVariables[i]);
    // The data and config folders must exist before the XDG variables point at them; the cache
    // folder is only named here, not made.
    QDir().mkpath(home() + QStringLiteral("/.local/share"));
    QDir().mkpath(home() + QStringLiteral("/.config"));
    // The program folder must exist before the template copies at the end of the constructor.
    QDir().mkpath(programFolder());
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home() + QStringLiteral("/.cache")).toUtf8());
    // Unset rather than pointed anywhere, so no value from the outer environment reaches the code
    // under test.
    qunsetenv("XDG_VIDEOS_DIR");
    qputenv("PELLORA_MSGBOX_LOG", (root() + QStringLiteral("/messages.log")).toUtf8());
    // An empty script: no answers are queued until answer() sets some.
    qputenv("PELLORA_MSGBOX_SCRIPT", "");
    qputenv("PELLORA_TRACE_LOG", (root() + QStringLiteral("/trace.log")).toUtf8());
    // The script variable has just changed, so the message box code is told to read it again;
    // answer() and the destructor repeat this after their own changes.
    platform::reloadMessageBoxScript();
    // Ending the process inside the test run becomes a ProcessEnded exception that carries the
    // exit code, which a test can catch and check.
    platform::setProcessEndHandler([](int code) { throw ProcessEnded(code); });
    // Both registry hives live in files inside the world, so registry writes during a test stay in
    // the temporary folder.
    platform::Registry::setHiveFile(platform::Hive::CurrentUser,
                                    root() + QStringLiteral("/HKEY_CURRENT_USER.reg"));
    platform::Registry::setHiveFile(platform::Hive::LocalMachine,
                                    programFolder() + QStringLiteral("/HKEY_LOCAL_MACHINE.reg"));
    // The shipped files of the program folder.
    const QString shipped = QStringLiteral(PELLORA_SOURCE_DIR "/recorder/resources/");
    // The copy results are not checked; the program folder is new, so no target exists yet.
    for (const char* name :
         {"Settings.ini", "SettingsIni.ini", "schedule.log", "settings_br.ini", "websites.txt"})
        QFile::copy(shipped + QLatin1String(name), programFolder() + u'/' + QLatin1String(name));
}

TempWorld::~TempWorld() {
    // PATH is put back separately, because the opener keeps its own saved copy apart from saved_.
    removeDesktopOpener();
    for (int i = 0; i < 8; ++i) {
        // A null saved value means the variable was unset before, so it is unset again rather than
        // set to empty.
        if (saved_[i].isNull())
            qunsetenv(kVariables[i]);
        else
            qputenv(kVariables[i], saved_[i]);
    }
    // Rereads the restored script variable; the two hive files are then cleared with empty paths.
    platform::reloadMessageBoxScript();
    platform::setProcessEndHandler(nullptr);
    platform::Registry::setHiveFile(platform::Hive::CurrentUser, QString());
    platform::Registry::setHiveFile(platform::Hive::LocalMachine, QString());
}

// The XDG data home set in the constructor, plus the program's folder name; RunningRecorder reads
// Settings.ini from here.
QString TempWorld::dataFolder() const {
    return home() + QStringLiteral("/.local/share/Pellora Video Capture 7");
}

QString TempWorld::videosFolder() const {
    return home() + QStringLiteral("/Videos");
}

void TempWorld::answer(const QStringList& answers) {
    // Joined with commas into one variable, so {"yes", "no"} becomes "yes,no". environment()
    // copies the current value, so a child started after this call gets the same answers.
    qputenv("PELLORA_MSGBOX_SCRIPT", answers.join(u',').toUtf8());
    platform::reloadMessageBoxScript();
}

QStringList TempWorld::shownMessages() const {
    // A missing log reads as no bytes and gives an empty list; SkipEmptyParts also drops the empty
    // part after the final newline.
    const QString text = QString::fromUtf8(readFile(root() + QStringLiteral("/messages.log")));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

void TempWorld::clearShownMessages() {
    // Removing the log starts the count again: shownMessages() is empty until the next box is
    // shown.
    QFile::remove(root() + QStringLiteral("/messages.log"));
}

QStringList TempWorld::environment() const {
    // Starts from this process's current environment, so XDG_VIDEOS_DIR needs no entry here: the
    // constructor already removed it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("PELLORA_MSGBOX_LOG"), root() + QStringLiteral("/messages.log"));
    // Copied from the current value rather than fixed, so answers set by answer() before the child
    // starts reach it.
    env.insert(QStringLiteral("PELLORA_MSGBOX_SCRIPT"),
               qEnvironmentVariable("PELLORA_MSGBOX_SCRIPT"));
    env.insert(QStringLiteral("PELLORA_TRACE_LOG"), root() + QStringLiteral("/trace.log"));
    return env.toStringList();
}

void TempWorld::installDesktopOpener() {
    const QString bin = root() + QStringLiteral("/bin");
    // A shell script that appends its first argument as one line to openedLog(); %1 is filled with
    // the log path.
    writeFile(
        bin + QStringLiteral("/xdg-open"),
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"%1\"\n").arg(openedLog()).toUtf8());
    // The script must be executable by its owner to be found and run as a command on PATH.
    QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH is saved only on the first install, so a second install does not put bin in front of a
    // PATH that already starts with it.
    if (!openerInstalled_)
        savedPath_ = qgetenv("PATH");
    openerInstalled_ = true;
    // bin goes in front of the saved PATH, so "/usr/bin" becomes "<root>/bin:/usr/bin".
    qputenv("PATH", (bin + u':').toUtf8() + savedPath_);
}

void TempWorld::removeDesktopOpener() {
    // Removing without an install leaves PATH alone.
    if (openerInstalled_)
        qputenv("PATH", savedPath_);
    openerInstalled_ = false;
}

QStringList TempWorld::opened() const {
    return QString::fromUtf8(readFile(openedLog())).split(u'\n', Qt::SkipEmptyParts);
}

// A missing or unreadable file gives an empty array, not an error.
QByteArray TempWorld::readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempWorld::writeFile(const QString& path, const QByteArray& bytes) {
    // section(u'/', 0, -2) drops the last part, so for "/a/b/c.txt" the folder "/a/b" is made
    // first.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    // Truncate drops any longer old content. The result is true only if the open worked and every
    // byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
