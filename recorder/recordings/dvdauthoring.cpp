/*
 * Prepares and starts DVD authoring for one chosen recording, and serves the DVD commands of the
 * list and of the progress dialog. makeDvdFolders checks the name, makes or empties <recording
 * folder>/DVDs/<name without extension>, writes the description file from dvdDescription, and
 * starts the tool through the shell. The shared DvdState from dvdState() carries the row, the
 * folder and the paths to the monitor thread and to the later play and open commands.
 * DvdInProgress is set to the row before any folder work and put back to -1 on each failure path
 * here; on success it stays set for the monitor to clear.
 */
#include "recorder/recordings/dvdauthoring.h"

#include "platform/core/codepage.h"
#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/recordings/recordingsshell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace recorder {
namespace {

// This is the second title closeAuthoringTool tries, and the only one openAuthoredDvdFolder looks
// for.
const QString kToolWindowShortTitle = QStringLiteral("dvdauthor");

// Attribute text of the description file: the XML reader would take a
// name holding & < > or " for markup.
QString xmlAttribute(const QString& text) {
    QString out = text;
    // & must be replaced first, or the & of each &lt; written later would itself become &amp;lt;.
    // Example: a<b&c becomes a&lt;b&amp;c.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

// Only the plain, hidden and system files directly inside the folder are deleted. Subfolders and
// their contents stay, and a file that cannot be removed is passed over without a message.
void removeFilesIn(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(f.absoluteFilePath());
}

QString quoted(const QString& path) {
    return u'"' + path + u'"';
}

} // namespace

DvdState& dvdState() {
    // This function-local static is made on the first call and is shared by the UI and monitor
    // threads for the rest of the program's life.
    static DvdState state;
    return state;
}

bool isDvdRecordingName(const QString& name) {
    // Each dot before the last one is tried in turn. For clip.dvd.mpg the dots are at 4 and 8 and
    // last is 8, so the text after dot 4 is dvd.mpg and the name passes. clip.mpg has one dot,
    // equal to last, so the loop never runs. A name without any dot gives -1 for both.
    const qsizetype last = name.lastIndexOf(u'.');
    for (qsizetype dot = name.indexOf(u'.'); dot >= 0 && dot < last;
         dot = name.indexOf(u'.', dot + 1))
        if (name.mid(dot + 1).toLower().contains(QStringLiteral("dvd.mpg")))
            return true;
    return false;
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString dvdFolderFor(const QString& recordingFolder, const QString& name) {
    return recordingFolder + QStringLiteral("/DVDs/") + withoutExtension(name);
}

QByteArray dvdDescription(const QString& dvdFolder, const QString& sourcePath) {
    // The chapter list is a fixed constant with no markup characters, so it is quoted here but not
    // escaped; %2 sits right after chapters= with no quotes of its own.
    const QString chapters = u'"' + QLatin1String(kDvdChapters) + u'"';
    const QStringList lines = {
        QStringLiteral("<dvdauthor dest=\"%1\">").arg(xmlAttribute(dvdFolder)),
        QStringLiteral("    <vmgm />"),
        QStringLiteral("    <titleset>"),
        QStringLiteral("        <titles>"),
        QStringLiteral("\t\t\t<pgc>"),
        QStringLiteral("                <vob file=\"%1\" chapters=%2/>")
            .arg(xmlAttribute(sourcePath), chapters),
        QStringLiteral("            </pgc>"),
        QStringLiteral("        </titles>"),
        QStringLiteral("    </titleset>"),
        QStringLiteral("</dvdauthor>"),
    };
    QByteArray text;
    for (const QString& line : lines)
        text += platform::toAnsi(line) + "\r\n";
    return text;
}

QString dvdDescriptionPath() {
    return settingsStore().DataFolder + QStringLiteral("/DA/dvdauth.xml");
}

QString authoringToolPath() {
    return platform::programPath(QStringLiteral("DA/dvdauthor"));
}

QString authoringToolTitle() {
    return authoringToolPath();
}

QString dvdVideoFormat(const QString& sourcePath) {
    QFile f(sourcePath);
    if (f.open(QIODevice::ReadOnly)) {
        // Only the first MiB is searched for the four-byte marker. A file whose marker lies
        // further in falls back to the DVD setting.
        const QByteArray head = f.read(1 << 20);
        const qsizetype at = head.indexOf(QByteArray("\x00\x00\x01\xB3", 4));
        // The test at + 7 <= size keeps p[6] inside the bytes read. The value is the low four bits
        // of p[5] above the eight bits of p[6]. For example, 0x02 and 0x40 give 0x240 = 576, which
        // is PAL, and 0x01 and 0xE0 give 480, which is NTSC.
        if (at >= 0 && at + 7 <= head.size()) {
            const auto* p = reinterpret_cast<const unsigned char*>(head.constData() + at);
            const int height = ((p[5] & 0x0F) << 8) | p[6];
            if (height == 576)
                return QStringLiteral("PAL");
            if (height == 480)
                return QStringLiteral("NTSC");
        }
    }
    // This fallback is reached when the file cannot be opened, has no marker in range, or gives
    // any other height.
    return (settings().DvdMode & kDvdModePal) ? QStringLiteral("PAL") : QStringLiteral("NTSC");
}

QString firstVobPath(const QString& dvdFolder) {
    return dvdFolder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB");
}

ListOutcome makeDvdFolders(RecordingsShell& shell, const RecordingRows& rows) {
    DvdState& st = dvdState();
    // While the progress dialog exists, a second authoring is refused without a message.
    if (st.ProgressShown)
        return {};
    // These are cleared first so that a refused name leaves no stale row or folder behind.
    // DvdSourceName, by contrast, takes even a name that fails the suffix test.
    st.DvdInProgress = -1;
    st.DvdFolder.clear();
    const int row = rows.firstChosen();
    if (row < 0) {
        platform::messageBox(QStringLiteral("No items selected"));
        return {};
    }
    const QString name = rows.rows[size_t(row)].entry.name;
    st.DvdSourceName = name.left(999);
    if (!isDvdRecordingName(name)) {
        platform::messageBox(
            QStringLiteral("File extension must be .dvd.mpg (DVD/NTSC or DVD/PAL video format"));
        return {};
    }
    st.DvdInProgress = row;
    const auto idle = [&st] { st.DvdInProgress = -1; };

    const QString folder = settings().RecordingFolder;
    QDir().mkpath(folder + QStringLiteral("/DVDs"));
    st.DvdFolder = dvdFolderFor(folder, name);
    // An existing folder is reused after a Yes. Its old VIDEO_TS and AUDIO_TS files are removed
    // below, so the tool starts from empty title folders.
    if (QFileInfo::exists(st.DvdFolder)) {
        if (platform::messageBox(
                QStringLiteral("DVD folder \"%1\" already exists. Overwrite?").arg(st.DvdFolder),
                platform::MB_YESNO) != platform::IDYES) {
            idle();
            return {};
        }
    } else if (!QDir().mkdir(st.DvdFolder)) {
        platform::messageBox(QStringLiteral("Error making the DVD folder %1").arg(st.DvdFolder));
        idle();
        return {};
    }
    removeFilesIn(st.DvdFolder + QStringLiteral("/VIDEO_TS"));
    removeFilesIn(st.DvdFolder + QStringLiteral("/AUDIO_TS"));

    st.SourcePath = folder + u'/' + name;
    const QString description = dvdDescriptionPath();
    // QSaveFile writes to a temporary file and replaces the description only on commit, so a
    // failed write leaves any earlier file untouched. Opening, writing and committing all fail
    // into the same message.
    QSaveFile xml(description);
    if (!xml.open(QIODevice::WriteOnly) ||
        xml.write(dvdDescription(st.DvdFolder, st.SourcePath)) < 0 || !xml.commit()) {
        platform::messageBox(QStringLiteral("Cannot save XML file in folder %1. The folder "
                                            "doesn't exit or access is denied.")
                                 .arg(description));
        idle();
        return {};
    }
    // AUDIO_TS is made, or kept, after its old files were removed, so it exists but is empty.
    QDir().mkpath(st.DvdFolder + QStringLiteral("/AUDIO_TS"));

    // The tool gets -x and the description path. The video format is read from the source file
    // here, before the list closes.
    if (!shell.startAuthoring(authoringToolPath(), {QStringLiteral("-x"), description},
                              dvdVideoFormat(st.SourcePath))) {
        platform::messageBox(QStringLiteral(
            "Cannot find or open file dvdauthor.exe. Cannot make DVD folders and files."));
        idle();
        return {};
    }
    // DvdInProgress stays at the row. The list closes and the progress dialog opens, and the
    // monitor clears the row when it ends.
    ListOutcome out;
    out.closeList = true;
    out.showDvdProgress = true;
    return out;
}

void closeAuthoringTool(RecordingsShell& shell) {
    // The full title is tried before the short one, and WM_CLOSE goes only to the first window
    // found.
    for (const QString& title : {authoringToolTitle(), kToolWindowShortTitle})
        if (shell.windowExists(title)) {
            shell.send(title, platform::WM_CLOSE, 0, 0);
            return;
        }
}

ListOutcome stopMakingDvd(RecordingsShell& shell) {
    // Nothing wakes the monitor here, so it sees DvdStop when its current wait ends, after at most
    // its poll delay.
    dvdState().DvdStop = true;
    closeAuthoringTool(shell);
    return {};
}

ListOutcome playDvdFiles(RecordingsShell& shell, const RecordingRows& rows) {
    const int row = rows.firstChosen();
    if (row < 0) {
        platform::messageBox(QStringLiteral("No items selected"));
        return {};
    }
    // The chosen row's DVD folder is used whether or not that row was ever authored.
    const QString vob =
        firstVobPath(dvdFolderFor(settings().RecordingFolder, rows.rows[size_t(row)].entry.name));
    if (!shell.open(vob))
        platform::messageBox(QStringLiteral("2 Cannot find or play file %1").arg(quoted(vob)));
    return {};
}

ListOutcome openDvdFolder(RecordingsShell& shell, const RecordingRows& rows) {
    const QString dvds = settings().RecordingFolder + QStringLiteral("/DVDs");
    const int row = rows.firstChosen();
    if (row < 0) {
        // With no row chosen, this opens the DVDs folder without a message.
        shell.open(dvds);
        return {};
    }
    const QString folder =
        dvdFolderFor(settings().RecordingFolder, rows.rows[size_t(row)].entry.name);
    // If the row's folder cannot be opened, a message is shown and the DVDs folder is opened
    // instead.
    if (!shell.open(folder)) {
        platform::messageBox(QStringLiteral("1 Cannot find or play file %1").arg(quoted(folder)));
        shell.open(dvds);
    }
    return {};
}

void playAuthoredVob(RecordingsShell& shell) {
    const DvdState& st = dvdState();
    // Does nothing while an authoring is in progress.
    if (st.DvdInProgress >= 0)
        return;
    // Uses DvdSourceName from the last makeDvdFolders call, not the list's current choice.
    const QString vob = firstVobPath(dvdFolderFor(settings().RecordingFolder, st.DvdSourceName));
    if (!shell.open(vob))
        platform::messageBox(QStringLiteral("Cannot find or play file %1").arg(quoted(vob)));
}

void openAuthoredDvdFolder(RecordingsShell& shell) {
    const QString folder = dvdFolderFor(settings().RecordingFolder, dvdState().DvdSourceName);
    if (!shell.open(folder))
        platform::messageBox(QStringLiteral("Cannot find or open folder %1").arg(quoted(folder)));
    // With MakeDVD set, the tool's window is closed after the folder was opened, if it is still
    // there under its short title.
    if (settings().MakeDVD && shell.windowExists(kToolWindowShortTitle))
        shell.send(kToolWindowShortTitle, platform::WM_CLOSE, 0, 0);
}

} // namespace recorder
