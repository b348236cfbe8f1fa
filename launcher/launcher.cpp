/*
 * Prepares the settings file in the program folder and then starts the recorder beside it. The
 * constructor sets the working folder and works out the settings path and the under-home flag.
 * start() creates the titled frame and a one-second timer. The timer's first tick runs
 * firstTick(), which calls ensureSettingsTemplate, then markUserInstallation, then starts the
 * recorder; if the recorder does not start, it offers the run-time installer. lastUserNumber is
 * the read side of the mark: a file that already holds a nonzero User value is left as it is.
 */
#include "launcher/launcher.h"

#include "platform/core/codepage.h"
#include "platform/core/messagebox.h"
#include "platform/core/processexit.h"
#include "platform/core/programs.h"
#include "platform/core/pumpwait.h"
#include "recorder/core/settingsformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimerEvent>

namespace launcher {
namespace {

// sizeof(kUserKey) counts the terminating NUL, which is why one is subtracted where the value
// after the key is taken.
constexpr char kUserKey[] = "User: ";
constexpr char kUserMark[] = "User: 1\r\n";

// How the recorder is first shown: as the launcher itself was asked to be.
platform::ShowCommand ownShowCommand() {
    // Any other value, an unset variable included, gives Normal.
    const QString show = qEnvironmentVariable("PELLORA_SHOW");
    if (show == QLatin1String("minimized"))
        return platform::ShowCommand::Minimized;
    if (show == QLatin1String("hidden"))
        return platform::ShowCommand::Hidden;
    return platform::ShowCommand::Normal;
}

} // namespace

bool underUserProfile(const QString& programFolder, const QString& home) {
    // The test is a substring test on the lower-cased path, so "/mnt/Home/app" counts as well.
    if (programFolder.toLower().contains(QStringLiteral("/home/")))
        return true;
    // An empty home, or one that cleans to "/", would match every folder, so both are excluded;
    // the added slash keeps "/srv/u2" from matching a home of "/srv/u".
    const QString h = QDir::cleanPath(home);
    return !home.isEmpty() && h != QStringLiteral("/") &&
           (programFolder == h || programFolder.startsWith(h + u'/'));
}

int lastUserNumber(const QByteArray& fileBytes) {
    QByteArray text = fileBytes;
    // After this step a line end is the single byte '\n'; a lone CR stays in the text.
    text.replace("\r\n", "\n");
    int number = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // One read: through the line feed, or kLinePartChars characters.
        qsizetype end = pos;
        // A part ends after its line feed or after kLinePartChars bytes, so a 600-byte line plus
        // its feed is read as 255, 255 and 91 bytes, and a key split across two parts is not
        // found.
        while (end < text.size() && end - pos < kLinePartChars)
            if (text[end++] == '\n')
                break;
        QByteArray part = text.mid(pos, end - pos);
        pos = end;
        // Everything from the first NUL in a part on is dropped, so a key after a NUL is ignored.
        part.truncate(part.indexOf('\0') >= 0 ? part.indexOf('\0') : part.size());
        const qsizetype at = part.indexOf(kUserKey);
        // Each match overwrites the one before, so the last part holding the key wins; with no
        // match the result stays 0.
        if (at >= 0)
            number = recorder::parseInt(
                platform::fromAnsi(part.mid(at + qsizetype(sizeof(kUserKey)) - 1)));
    }
    return number;
}

SettingsCheck ensureSettingsTemplate(const QString& settingsPath) {
    QFile existing(settingsPath);
    // Any file that opens for reading counts as existing, whatever it holds.
    if (existing.open(QIODevice::ReadOnly))
        return SettingsCheck::Existed;
    // Written whole to a temporary file and renamed into place.
    QSaveFile file(settingsPath);
    if (!file.open(QIODevice::WriteOnly))
        return SettingsCheck::Failed;
    const QByteArray bytes = platform::toAnsi(recorder::firstRunTemplateText());
    // On a short write or a failed commit nothing is renamed, so the target path is left as it
    // was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return SettingsCheck::Failed;
    return SettingsCheck::Written;
}

bool markUserInstallation(const QString& settingsPath, bool underProfile) {
    if (!underProfile)
        return false;
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    // Any nonzero value, not only 1, counts as already marked.
    if (lastUserNumber(bytes) != 0)
        return false;
    // The template's last line has no line end: the mark goes on a line of its own.
    QByteArray append = kUserMark;
    // An empty file gets the mark with no leading line end.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        append.prepend("\r\n");
    file.seek(file.size());
    return file.write(append) == append.size();
}

Launcher::Launcher(const QString& programFolder) : programFolder_(programFolder) {
    // This comes first, so relative paths used later in the process resolve against the program
    // folder.
    QDir::setCurrent(programFolder_);
    underProfile_ = underUserProfile(programFolder_, QDir::homePath());
    settingsPath_ = programFolder_ + QStringLiteral("/Settings.ini");
}

Launcher::~Launcher() = default;

void Launcher::start() {
    frame_ = std::make_unique<platform::OwnedTitle>(QString::fromLatin1(kFrameTitle), this);
    // The work waits for the first tick, a second after the event loop starts, instead of running
    // inside start().
    timer1_.start(1000, this);
}

qint64 Launcher::windowMessage(platform::MessageId message, qint64, qint64) {
    if (message == platform::WM_CLOSE) {
        // Stopping the timer here keeps firstTick from running after the exit request.
        timer1_.stop();
        QCoreApplication::exit(0);
    }
    return 0;
}

void Launcher::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer1_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The timer is stopped on its first tick and ticked_ blocks a second delivery, so firstTick
    // runs once.
    timer1_.stop();
    if (ticked_)
        return;
    ticked_ = true;
    firstTick();
}

void Launcher::firstTick() {
    if (ensureSettingsTemplate(settingsPath_) == SettingsCheck::Failed) {
        platform::messageBox(
            QStringLiteral("Cannot find or open file %1. Cannot read/write settings")
                .arg(settingsPath_));
        platform::endProcess(0);
    }
    // The result is ignored: a file that cannot be marked still lets the recorder start.
    markUserInstallation(settingsPath_, underProfile_);

    const platform::StartResult recorder = platform::startProgram(
        programFolder_ + QStringLiteral("/PelloraVideo"), {}, ownShowCommand());
    if (!recorder.started) {
        const int answer = platform::messageBox(
            QStringLiteral(
                "Pellora Video Capture could not be started...\n\nMicrosoft vcredist_x86 "
                "package needs to be installed now. Click YES to install NO to exit."),
            platform::MB_YESNO);
        if (answer == platform::IDYES)
            platform::startProgram(programFolder_ + QStringLiteral("/vcredist_x86"), {});
    }
    // The loop exits about a second after the start attempt, whether or not anything started.
    platform::pumpWait(1000);
    QCoreApplication::exit(0);
}

} // namespace launcher
