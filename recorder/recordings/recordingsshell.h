#pragma once
// What the saved-recordings commands ask of the desktop and of the main
// panel: opening files, folders and addresses, starting programs, finding
// windows by title and sending them messages, and the panel's status line
// and play button. The list and the DVD progress window are handed one when
// they are made and pass it to every command they run. DesktopShell is the
// real desktop without a panel; the panel adds its own part; tests record
// what was asked. UI thread.

#include "platform/bus/windowmessages.h"

#include <QString>
#include <QStringList>

namespace recorder {

class RecordingsShell {
public:
    virtual ~RecordingsShell() = default;

    // "open" of a file, folder or address; false when it cannot be opened (a
    // local path that does not exist, or no program takes it).
    virtual bool open(const QString& target) = 0;
    // Starts a program (a path, or a name in the program folder); false when
    // it cannot be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    virtual bool windowExists(const QString& title) = 0;
    virtual qint64 send(const QString& title, platform::MessageId message, qint64 wParam,
                        qint64 lParam) = 0;
    // Starts the authoring tool hidden; false when it cannot be started.
    virtual bool startAuthoring(const QString& program, const QStringList& arguments,
                                const QString& videoFormat) = 0;
    // Brings the converter's window forward once it shows up (a worker).
    virtual void bringConverterForward() = 0;
    // The main panel's status line and play button, and a repaint of the
    // panel once the list has gone.
    virtual void setPanelStatus(const QString& text) = 0;
    virtual void resetPlayButton() = 0;
    virtual void redrawPanel() = 0;
};

// The real desktop. Without a panel, the status line goes to the trace and
// the panel's button and repaint are left alone.
class DesktopShell : public RecordingsShell {
public:
    bool open(const QString& target) override;
    bool start(const QString& program, const QStringList& arguments) override;
    bool windowExists(const QString& title) override;
    qint64 send(const QString& title, platform::MessageId message, qint64 wParam,
                qint64 lParam) override;
    bool startAuthoring(const QString& program, const QStringList& arguments,
                        const QString& videoFormat) override;
    void bringConverterForward() override;
    void setPanelStatus(const QString& text) override;
    void resetPlayButton() override {}
    void redrawPanel() override {}
};

} // namespace recorder
