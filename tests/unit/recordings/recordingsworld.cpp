/*
 * Points the settings store at a fresh recordings folder inside the test world and resets
 * recording and DVD state before each test, then clears the recording state again afterwards.
 * makeFile writes zero-filled files with chosen modification times, and rowsChoosing fills rows
 * from that folder with the named rows selected. WorldShell appends every desktop request to the
 * fixture's lists and answers from the fixture's flags, so tests check what the commands asked
 * for. It only starts real programs when startsForReal is set.
 */
#include "recordingsworld.h"

#include "platform/bus/windowmessages.h"
#include "platform/core/programs.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/recordings/dvdauthoring.h"

#include <QDir>
#include <QFile>

using namespace recorder;

// The store and the states are shared across tests, so each field a command reads is assigned
// again here rather than left from the previous test.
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
}

void RecordingsWorld::TearDown() {
    recordingState().Recording = false;
    recordingState().RecordingPath.clear();
}

// An ASSERT failing inside this void helper returns only from the helper, and the calling test
// goes on.
void RecordingsWorld::makeFile(const QString& name, qint64 bytes, const QDateTime& modified) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing an empty file fills it with zero bytes.
    ASSERT_TRUE(f.resize(bytes));
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

RecordingRows RecordingsWorld::rowsChoosing(const QStringList& chosen) {
    RecordingRows rows;
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(rows.fill(folder()));
    for (RecordingRow& row : rows.rows)
        row.selected = chosen.contains(row.entry.name);
    return rows;
}

bool WorldShell::open(const QString& target) {
    world_.opened << target;
    // An empty `openable` set lets every open succeed; otherwise only the listed targets succeed.
    return world_.openable.empty() || world_.openable.count(target) > 0;
}

bool WorldShell::start(const QString& program, const QStringList& arguments) {
    // The call is recorded before its result is decided, so failed starts also show up in
    // `started`.
    world_.started << (QStringList{program} + arguments).join(u'|');
    if (world_.startsForReal)
        return platform::startProgram(program, arguments).started;
    return world_.startWorks;
}

bool WorldShell::windowExists(const QString& title) {
    return world_.windows.count(title) > 0;
}

qint64 WorldShell::send(const QString& title, platform::MessageId message, qint64, qint64) {
    // Records the title and the message's name and always answers 0; the two parameters are
    // ignored.
    world_.sent << title + u'|' + platform::messageWireName(message);
    return 0;
}

bool WorldShell::startAuthoring(const QString& program, const QStringList& arguments,
                                const QString& videoFormat) {
    world_.started << (QStringList{program} + arguments + QStringList{videoFormat}).join(u'|');
    return world_.startWorks;
}

void WorldShell::bringConverterForward() {
    ++world_.broughtForward;
}

void WorldShell::setPanelStatus(const QString& text) {
    world_.panelStatus << text;
}
