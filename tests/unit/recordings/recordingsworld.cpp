#include "recordingsworld.h"

#include "platform/bus/windowmessages.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/recordings/dvdauthoring.h"

#include <QDir>
#include <QFile>

using namespace recorder;

void RecordingsWorld::SetUp() {
    QDir().mkpath(folder());
    SettingsStore& store = settingsStore();
    store.record = Settings{};
    store.record.RecordingFolder = folder();
    store.StillFolder = folder() + QStringLiteral("/Still");
    store.DataFolder = world.dataFolder();
    QDir().mkpath(store.DataFolder + QStringLiteral("/DA"));
    store.RecorderAppDataFolder = world.root() + QStringLiteral("/appdata");
    QDir().mkpath(store.RecorderAppDataFolder);
    store.ProgramFilesFolder = world.root() + QStringLiteral("/lib");
    store.RecordingFolderAnsi = folder().toUtf8();
    recordingState().Recording = false;
    recordingState().RecordingPath.clear();
    DvdState& dvd = dvdState();
    dvd.DvdInProgress = -1;
    dvd.DvdStop = false;
    dvd.ProgressShown = false;

    RecordingsShell& shell = recordingsShell();
    shell.open = [this](const QString& target) {
        opened << target;
        return openable.empty() || openable.count(target) > 0;
    };
    shell.start = [this](const QString& program, const QStringList& args) {
        started << (QStringList{program} + args).join(u'|');
        return startWorks;
    };
    shell.windowExists = [this](const QString& title) { return windows.count(title) > 0; };
    shell.send = [this](const QString& title, platform::MessageId message, qint64, qint64) {
        sent << title + u'|' + platform::messageWireName(message);
        return qint64(0);
    };
    shell.startAuthoring = [this](const QString& program, const QStringList& args,
                                  const QString& format) {
        started << (QStringList{program} + args + QStringList{format}).join(u'|');
        return startWorks;
    };
    shell.bringConverterForward = [] {};
    shell.setPanelStatus = [this](const QString& text) { panelStatus << text; };
    shell.resetPlayButton = [] {};
    shell.redrawPanel = [] {};
}

void RecordingsWorld::TearDown() {
    resetRecordingsShell();
    recordingState().Recording = false;
    recordingState().RecordingPath.clear();
}

void RecordingsWorld::makeFile(const QString& name, qint64 bytes, const QDateTime& modified) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(bytes));
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

RecordingRows RecordingsWorld::rowsChoosing(const QStringList& chosen) {
    RecordingRows rows;
    EXPECT_TRUE(rows.fill(folder()));
    for (RecordingRow& row : rows.rows)
        row.selected = chosen.contains(row.entry.name);
    return rows;
}
