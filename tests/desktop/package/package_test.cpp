// The Debian package of this build, made by cpack into the test's own folder
// and unpacked into a fresh root as dpkg would lay it under /: the program
// folder, the commands, the desktop entry, the metadata and the manual
// pages; Depends; lintian, desktop-file-validate and appstreamcli find nothing
// wrong; and the installed commands start. Each test makes the package
// anew (a few seconds), so the tests are few and broad.

#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>

using testsupport::builtProgramFolder;
using testsupport::isElfProgram;
using testsupport::TempWorld;

namespace {

const QString kProgramFolder = QStringLiteral("/usr/lib/pellora-video-capture");

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, int milliseconds = 120000) {
    QProcess p;
    p.start(program, arguments);
    Outcome result;
    if (!p.waitForFinished(milliseconds)) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        result.exitCode = p.exitCode();
    }
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = QString::fromUtf8(p.readAllStandardError());
    return result;
}

// The names of a relation field ("a (>= 1), b | c" gives a, b, c), in order.
QStringList relationNames(const QString& field) {
    QStringList names;
    for (const QString& relation : field.split(QRegularExpression(QStringLiteral("[,|]"))))
        names << relation.trimmed().section(u' ', 0, 0);
    return names;
}

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        const QString out = dir->path() + QStringLiteral("/out");
        made = new Outcome(run(QStringLiteral(PELLORA_CPACK_COMMAND),
                               {QStringLiteral("--config"),
                                QStringLiteral(PELLORA_BINARY_DIR "/CPackConfig.cmake"),
                                QStringLiteral("-B"), out}));
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (debs.size() == 1) {
            deb = out + u'/' + debs.first();
            root = dir->path() + QStringLiteral("/root");
            extracted = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).exitCode;
        }
    }
    static void TearDownTestSuite() {
        delete made;
        delete dir;
    }
    void SetUp() override {
        ASSERT_FALSE(deb.isEmpty()) << made->out.toStdString() << made->err.toStdString();
        ASSERT_EQ(extracted, 0);
    }
    static QString field(const QString& name) {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, name}).out.trimmed();
    }
    // A path of the installed system, inside the fresh root.
    static QString installed(const QString& path) { return root + path; }

    static inline QTemporaryDir* dir = nullptr;
    static inline Outcome* made = nullptr;
    static inline QString deb;
    static inline QString root;
    static inline int extracted = -1;
};

// The program folder, the commands, the desktop files and the links.
TEST_F(Package, LaysOutTheProgramFolderCommandsAndDesktopFiles) {
    // Every program of the build.
    int programs = 0;
    for (const QFileInfo& built : QDir(builtProgramFolder()).entryInfoList(QDir::Files)) {
        if (!isElfProgram(built))
            continue;
        ++programs;
        EXPECT_TRUE(isElfProgram(QFileInfo(installed(kProgramFolder + u'/' + built.fileName()))))
            << built.fileName().toStdString();
    }
    EXPECT_GE(programs, 10);

    for (const char* path :
         {"/usr/lib/pellora-video-capture/Settings.ini",
          "/usr/lib/pellora-video-capture/HKEY_LOCAL_MACHINE.reg",
          "/usr/lib/pellora-video-capture/runtime-packages.txt",
          "/usr/share/applications/pellora-video-capture.desktop",
          "/usr/share/icons/hicolor/scalable/apps/pellora-video-capture.svg",
          "/usr/share/icons/hicolor/32x32/apps/pellora-video-capture.png",
          "/usr/share/metainfo/org.pelloravideo.videocapture.metainfo.xml",
          "/usr/share/doc/pellora-video-capture/copyright",
          "/usr/share/doc/pellora-video-capture/changelog.gz",
          "/usr/share/lintian/overrides/pellora-video-capture",
          "/usr/share/man/man1/PelloraVideo.1.gz", "/usr/share/man/man1/schedule.1.gz",
          "/usr/share/man/man1/Brisco.1.gz", "/usr/share/man/man1/PLQ.1.gz",
          "/usr/share/man/man1/tembas.1.gz", "/usr/share/man/man1/pellora-video-capture.1.gz"})
        EXPECT_GT(QFileInfo(installed(QString::fromLatin1(path))).size(), 0) << path;
    for (const char* folder : {"DA", "Bin", "Codec Data"})
        EXPECT_TRUE(QFileInfo(installed(kProgramFolder + u'/' + QLatin1String(folder))).isDir())
            << folder;

    // The filters are registered for the installed folder, not the stage.
    EXPECT_TRUE(
        TempWorld::readFile(installed(kProgramFolder + QStringLiteral("/HKEY_LOCAL_MACHINE.reg")))
            .contains("\"" + kProgramFolder.toUtf8() + "/Bin/PelloraFilters\""));
    // The desktop entry starts the installed launcher.
    const QByteArray entry = TempWorld::readFile(
        installed(QStringLiteral("/usr/share/applications/pellora-video-capture.desktop")));
    EXPECT_TRUE(entry.contains("\nExec=\"" + kProgramFolder.toUtf8() + "/PLQ\"\n"))
        << entry.toStdString();

    // Nothing outside /usr; nothing anybody but root may change.
    EXPECT_EQ(
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString(),
        "usr");
    const Outcome listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(listing.exitCode, 0);
    for (const QString& line : listing.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList columns = line.simplified().split(u' ');
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        EXPECT_EQ(columns[1].toStdString(), "root/root") << line.toStdString();
        if (!columns[0].startsWith(u'l')) {
            EXPECT_TRUE(columns[0][5] != u'w' && columns[0][8] != u'w') << line.toStdString();
        }
    }

    // Links: the commands on the PATH reach the programs, the program
    // folder's links reach the system's programs, all by relative paths
    // within /usr.
    struct Link {
        const char* path;
        const char* target; // where it leads on the installed system
    } links[] = {
        {"/usr/bin/PLQ", "/usr/lib/pellora-video-capture/PLQ"},
        {"/usr/bin/pellora-video-capture", "/usr/lib/pellora-video-capture/PLQ"},
        {"/usr/bin/PelloraVideo", "/usr/lib/pellora-video-capture/PelloraVideo"},
        {"/usr/bin/schedule", "/usr/lib/pellora-video-capture/schedule"},
        {"/usr/bin/Brisco", "/usr/lib/pellora-video-capture/Brisco"},
        {"/usr/bin/tembas", "/usr/lib/pellora-video-capture/tembas"},
        {"/usr/lib/pellora-video-capture/iexplore", "/usr/lib/pellora-video-capture/Brisco"},
        {"/usr/lib/pellora-video-capture/ffmpeg", "/usr/bin/ffmpeg"},
        {"/usr/lib/pellora-video-capture/DA/dvdauthor", "/usr/bin/dvdauthor"},
        {"/usr/share/man/man1/pellora-video-capture.1.gz", "/usr/share/man/man1/PLQ.1.gz"},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.path);
        const QString path = QString::fromLatin1(link.path);
        const QFileInfo info(installed(path));
        ASSERT_TRUE(info.isSymLink());
        const QString target = QFile::symLinkTarget(installed(path)); // absolute, in the root
        const QString raw = QString::fromStdString(
            std::filesystem::read_symlink(installed(path).toStdString()).string());
        EXPECT_TRUE(QDir::isRelativePath(raw)) << raw.toStdString();
        EXPECT_EQ(QDir::cleanPath(target).toStdString(),
                  installed(QString::fromLatin1(link.target)).toStdString());
    }
}

// The control fields: Depends names the linked libraries with the versions
// they need and every package of the run-time list, each once; the version
// is the project's, as everything installed says it.
TEST_F(Package, DependsAndVersion) {
    EXPECT_EQ(field(QStringLiteral("Package")).toStdString(), "pellora-video-capture");
    EXPECT_EQ(field(QStringLiteral("Version")).toStdString(), PELLORA_VERSION);
    EXPECT_EQ(field(QStringLiteral("Architecture")).toStdString(),
              run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")})
                  .out.trimmed()
                  .toStdString());
    const QString depends = field(QStringLiteral("Depends"));
    const QStringList names = relationNames(depends);
    for (const QString& name : names)
        EXPECT_EQ(names.count(name), 1) << name.toStdString() << " in " << depends.toStdString();
    const QByteArray list =
        TempWorld::readFile(QStringLiteral(PELLORA_SOURCE_DIR "/scripts/packages-run.txt"));
    int listed = 0;
    for (const QByteArray& raw : list.split('\n')) {
        const QString line = QString::fromUtf8(raw).section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        ++listed;
        EXPECT_TRUE(names.contains(line)) << line.toStdString();
    }
    EXPECT_GT(listed, 20);
    // Versions come from the libraries' symbols (dpkg-shlibdeps).
    for (const char* library : {"libc6", "libqt6core6", "libgstreamer1.0-0", "libpulse0"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|, )%1 \\(>= [^)]+\\)")
                                           .arg(QRegularExpression::escape(QLatin1String(library))))
                        .match(depends)
                        .hasMatch())
            << library << " in " << depends.toStdString();

    // One version everywhere: the package, the changelog's newest entry,
    // the metadata's newest release and what the installed commands say.
    const Outcome changelog =
        run(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$0\" | head -n1"),
             installed(QStringLiteral("/usr/share/doc/pellora-video-capture/changelog.gz"))});
    EXPECT_TRUE(
        changelog.out.startsWith(QStringLiteral("pellora-video-capture (" PELLORA_VERSION ") ")))
        << changelog.out.toStdString();
    const QByteArray metainfo = TempWorld::readFile(installed(
        QStringLiteral("/usr/share/metainfo/org.pelloravideo.videocapture.metainfo.xml")));
    EXPECT_TRUE(metainfo.contains("<releases>\n    <release version=\"" PELLORA_VERSION "\""))
        << metainfo.toStdString();

    struct Command {
        const char* path;
        const char* program;
    } commands[] = {{"/usr/bin/pellora-video-capture", "PLQ"},
                    {"/usr/bin/PLQ", "PLQ"},
                    {"/usr/bin/PelloraVideo", "PelloraVideo"},
                    {"/usr/bin/schedule", "schedule"},
                    {"/usr/bin/Brisco", "Brisco"},
                    {"/usr/bin/tembas", "tembas"}};
    for (const Command& command : commands) {
        SCOPED_TRACE(command.path);
        const Outcome answer =
            run(installed(QString::fromLatin1(command.path)), {QStringLiteral("--version")}, 10000);
        EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
        EXPECT_EQ(answer.out.toStdString(),
                  std::string(command.program) + " (Pellora Video Capture) " PELLORA_VERSION "\n");
    }
}

// The checks a package, its desktop entry, its metadata and its manual pages
// must pass. The package of a build without Debian's hardening flags has
// only lintian's notes about them, which are not warnings.
TEST_F(Package, PassesTheChecks) {
    const Outcome lintian = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"),
                                                            QStringLiteral("error,warning"), deb});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString() << lintian.err.toStdString();
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)
                     .match(lintian.out)
                     .hasMatch())
        << lintian.out.toStdString();

    const Outcome desktop =
        run(QStringLiteral("desktop-file-validate"),
            {installed(QStringLiteral("/usr/share/applications/pellora-video-capture.desktop"))});
    EXPECT_EQ(desktop.exitCode, 0);
    EXPECT_EQ((desktop.out + desktop.err).toStdString(), "");

    const Outcome appstream = run(QStringLiteral("appstreamcli"),
                                  {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                   QStringLiteral("--pedantic"), root});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString();
    EXPECT_FALSE(appstream.out.contains(
        QRegularExpression(QStringLiteral("^[EWIP]: "), QRegularExpression::MultilineOption)))
        << appstream.out.toStdString();

    // Each page renders without a warning and names its program.
    for (const char* name : {"PelloraVideo", "schedule", "Brisco", "PLQ", "tembas"}) {
        SCOPED_TRACE(name);
        QProcess man;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        man.setProcessEnvironment(env);
        man.start(
            QStringLiteral("man"),
            {QStringLiteral("--warnings"), QStringLiteral("-l"),
             installed(QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(QLatin1String(name)))});
        ASSERT_TRUE(man.waitForFinished(20000));
        EXPECT_EQ(man.exitCode(), 0);
        EXPECT_EQ(man.readAllStandardError().toStdString(), "");
        const QString page = QString::fromUtf8(man.readAllStandardOutput());
        EXPECT_TRUE(page.contains(QStringLiteral("NAME\n       %1 - ").arg(QLatin1String(name))))
            << page.left(400).toStdString();
    }
}

} // namespace
