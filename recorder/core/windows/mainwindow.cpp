/*
 * Runs the hidden frame's start-up and its lifetime. create shows the splash modally, loads the
 * settings and starts timer 1; the first tick detects the system version, runs the filter
 * registration script when needed and builds the panel through the installed maker. Close
 * requests, restores and z-order messages go to the panel once it exists; before that, a close
 * ends the program directly. Messages the switch does not take go to the installed route, and copy
 * data goes to its own route; g_mainWindow lets mainWindow() reach the live frame.
 */
#include "recorder/core/windows/mainwindow.h"

#include "platform/core/messagebox.h"
#include "platform/core/programs.h"
#include "platform/core/registry.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/core/windows/splashdlg.h"

#include <QApplication>
#include <QTimer>
#include <QTimerEvent>

namespace recorder {
namespace {

MainWindow* g_mainWindow = nullptr; // UI thread only

// How long a stop asked for by restoring the frame runs before the frame
// counts as restored.
constexpr int kStopGraceMs = 1000;

constexpr char kFilterClassKey[] =
    "SOFTWARE\\Classes\\CLSID\\{52B3B058-15E3-43AF-A425-CBEDDF823922}\\InprocServer32";

} // namespace

MainWindow* mainWindow() {
    return g_mainWindow;
}

MainWindow::MainWindow() {
    g_mainWindow = this;
    setWindowTitle(facts().MainWindowTitle);
    title_ = std::make_unique<platform::OwnedTitle>(facts().MainWindowTitle, this);
}

MainWindow::~MainWindow() {
    // Cleared only while it still points here, so a newer frame's entry is not undone.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

bool MainWindow::ownsTitle() const {
    return title_->ok();
}

void MainWindow::create() {
    SplashDlg splash;
    // splash_ points at this stack object only while exec runs, so requestClose can reject it; it
    // is cleared before the object goes away.
    splash_ = &splash;
    splash.exec();
    splash_ = nullptr;
    // A close request while the splash showed ends the program here.
    if (closeRequested_)
        return;
    settingsStore().loadSettings();
    // The panel waits one more second for this timer after the settings load.
    timer1_.start(1000, this);
}

void MainWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer1_.timerId()) {
        // Stopped first so that the panel is made only once.
        timer1_.stop();
        onFirstTick();
        return;
    }
    QWidget::timerEvent(event);
}

void MainWindow::onFirstTick() {
    detectSystemVersion(facts());
    // Reset here; registerFilters sets it again only in thumb-drive mode.
    facts().FilterState = 0;
    registerFilters();

    panel_ = makePanel_ ? makePanel_(this) : nullptr;
    if (!panel_) {
        // Only a start-up that wired no panel gets here: nothing could be used.
        DebugTrace(QStringLiteral("The frame has no panel to make"));
        QApplication::exit(1);
        return;
    }
    panel_->panelWidget()->showNormal();
    panel_->setOnTop(settings().OnTop != 0);
}

// Example: an empty value gives 0, meaning register again; a path outside the program folder gives
// 2; a path inside it gives 0 when it contains the fixed install-folder text, otherwise 1.
int MainWindow::filterStateFor(const QString& registered, const QString& programFolder) {
    if (registered.isEmpty())
        return 0;
    // contains is case-sensitive here, so a path that differs only in case counts as outside the
    // folder.
    if (!registered.contains(programFolder))
        return 2;
    // A thumb-drive installation always registers itself again.
    if (registered.contains(QStringLiteral("PELLORA VIDEO CAPTURE")))
        return 0;
    return 1;
}

void MainWindow::registerFilters() {
    StartupFacts& f = facts();
    const OutsideProgram& script = outsideProgram(OutsideProgramId::RegisterFilters);
    const QString scriptName = QString::fromUtf8(script.file.data(), qsizetype(script.file.size()));
    bool run = false;
    // Thumb-drive mode runs the script only when the state is 0; otherwise it runs when elevated
    // on a newer system and always on an older one, and never for a non-admin user on a newer
    // system.
    if (f.ThumbDriveMode) {
        const auto registered = platform::Registry::readString(
            platform::Hive::LocalMachine, QString::fromLatin1(kFilterClassKey), QString());
        f.FilterState = filterStateFor(registered.value_or(QString()), f.ProgramFolder);
        run = f.FilterState == 0;
    } else if (f.IsVistaOrLater && f.IsAdmin) {
        // The wave-in source module needs no registration here.
        run = true;
    } else if (!f.IsVistaOrLater) {
        run = true;
    }
    if (!run)
        return;
    const platform::StartResult started =
        platform::startProgram(scriptName, {}, platform::ShowCommand::Hidden);
    // A start code of 32 or less only shows a message; start-up goes on.
    if (started.code() <= 32)
        platform::messageBox(QStringLiteral("Cannot register files"));
}

void MainWindow::requestClose() {
    // Only an active recording asks first, and answering no leaves everything running.
    if (recordingState().Recording) {
        const int answer = platform::messageBox(
            QStringLiteral("Recording is active. Would you like to close program now?"),
            platform::MB_YESNO);
        if (answer == platform::IDNO)
            return;
    }
    // Once the panel exists it does the closing, and the frame does nothing more.
    if (panel_) {
        panel_->closePanel();
        return;
    }
    // Before the panel exists (the splash, or the second before the panel):
    // the program ends all the same.
    closeRequested_ = true;
    // Stopping timer 1 keeps onFirstTick from making a panel after the close, and rejecting the
    // splash ends exec, so create sees closeRequested_ and returns.
    timer1_.stop();
    if (splash_)
        splash_->reject();
    QApplication::exit(0);
}

void MainWindow::onRestored() {
    // A restore asks the panel to stop first only when the frame is minimized, Hide is 2 and a
    // recording runs.
    if (minimized_ && settings().Hide == 2 && recordingState().Recording) {
        recordingState().StopRequest = true;
        if (panel_)
            panel_->takeRequestsSoon();
        // The stop gets a second before the frame counts as restored.
        QTimer::singleShot(kStopGraceMs, this, [this] { restored(); });
        return;
    }
    restored();
}

void MainWindow::restored() {
    minimized_ = false;
    // Shortly after, the panel comes back and is told so.
    QTimer::singleShot(1000, this, [this] {
        if (!panel_)
            return;
        panel_->panelWidget()->showNormal();
        platform::sendMessage(
            QString::fromUtf8(titles::kPanel.data(), qsizetype(titles::kPanel.size())),
            platform::registerWindowMessage(QStringLiteral("Tarvo message")), 0, 0);
        panel_->panelWidget()->update();
    });
}

qint64 MainWindow::windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) {
    switch (message) {
    case platform::WM_CLOSE:
        requestClose();
        return 0;
    case platform::WM_SHOWWINDOW:
        // Any other show command counts as a restore, even when the frame was not minimized.
        if (wParam == platform::SW_MINIMIZE || wParam == platform::SW_HIDE)
            minimized_ = true;
        else
            onRestored();
        return 1;
    case platform::WM_SETZORDER:
        // -1 puts the panel on top and -2 takes it off; other values are ignored but still
        // answered with 1.
        if (panel_ && (wParam == -1 || wParam == -2))
            panel_->setOnTop(wParam == -1);
        return 1;
    default:
        break;
    }
    // Only messages that the switch does not handle reach the route; an empty optional falls
    // through to 0.
    if (route_)
        if (const auto handled = route_(message, wParam, lParam))
            return *handled;
    return 0;
}

qint64 MainWindow::copyData(qint64 wParam, const QByteArray& data) {
    // Without a route, copy data is answered with 1.
    return copyDataRoute_ ? copyDataRoute_(wParam, data) : 1;
}

} // namespace recorder
