#pragma once
// A recording folder of a test world with the settings pointed at it, and the
// desktop behind the recordings commands replaced by a recorder of what they
// asked for.

#include "recorder/recordings/recordingrows.h"
#include "recorder/recordings/recordingsshell.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <ostream>
#include <set>

using testsupport::TempWorld;

class RecordingsWorld;

// The desktop of a test world: what the commands ask is written into the
// world's lists, and answered from its settings.
class WorldShell final : public recorder::RecordingsShell {
public:
    explicit WorldShell(RecordingsWorld& world) : world_(world) {}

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

private:
    RecordingsWorld& world_;
};

// Texts in failure messages and scoped traces.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}

class RecordingsWorld : public ::testing::Test {
protected:
    friend class WorldShell;

    void SetUp() override;
    void TearDown() override;

    QString folder() const { return world.root() + QStringLiteral("/recordings"); }
    QString path(const QString& name) const { return folder() + u'/' + name; }
    // A file of `bytes` bytes (zeros), last written at `modified` when valid.
    void makeFile(const QString& name, qint64 bytes = 100, const QDateTime& modified = {});
    // The folder's recordings as the list shows them, with the named rows chosen.
    recorder::RecordingRows rowsChoosing(const QStringList& chosen);

    testsupport::TempWorld world;
    // What the commands asked of the desktop.
    QStringList opened;  // targets opened
    QStringList started; // "program|arg|arg"
    QStringList sent;    // "title|message"
    QStringList panelStatus;
    std::set<QString> windows;  // titles that exist
    std::set<QString> openable; // targets an "open" succeeds for (all when empty)
    bool startWorks = true;
    bool startsForReal = false; // programs are started for real (and recorded)
    int broughtForward = 0;     // the converter's window was to come forward
    WorldShell shell{*this};
};
