#pragma once
// The launcher: makes sure the recorder's first-run settings template is in
// the program folder, marks installations that live under a user's home,
// starts the recorder and, when that fails, offers to install the run-time
// packages. It then ends, about a second later.

#include "platform/bus/windowbus.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <memory>

namespace launcher {

inline constexpr char kCaption[] = "Pellora Video Capture startup";
inline constexpr char kFrameTitle[] = "TRV";
// Lines of the settings file are read in parts of at most this many characters.
inline constexpr int kLinePartChars = 255;

// An installation under a user's home: the program folder, lower-cased,
// holds "/home/", or it lies in `home` (the user's home folder).
bool underUserProfile(const QString& programFolder, const QString& home);

// The number after "User: " on the last line part that holds it (0 when
// none does). The bytes are read as a text file: CR LF is a line end, and a
// line longer than kLinePartChars is read in several parts.
int lastUserNumber(const QByteArray& fileBytes);

enum class SettingsCheck {
    Existed, // the file was there
    Written, // the template was written
    Failed,  // it could not be created
};

// Writes the first-run template when the file cannot be opened for reading.
SettingsCheck ensureSettingsTemplate(const QString& settingsPath);

// Appends a final line "User: 1" when `underProfile` and the file's last
// "User: " line does not say 1 already. True when the line was added.
bool markUserInstallation(const QString& settingsPath, bool underProfile);

// The hidden frame "TRV" with its one-second timer; the first tick does the
// work and ends the event loop with exit code 0. Ends the process when the
// settings file can neither be read nor created.
class Launcher : public QObject, public platform::WindowHandler {
public:
    explicit Launcher(const QString& programFolder);
    ~Launcher() override;

    void start();

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void firstTick();

    QString programFolder_;
    QString settingsPath_;
    bool underProfile_ = false;
    std::unique_ptr<platform::OwnedTitle> frame_;
    QBasicTimer timer1_;
    bool ticked_ = false;
};

} // namespace launcher
