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

// Texts in failure messages and scoped traces.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}

class RecordingsWorld : public ::testing::Test {
protected:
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
};
