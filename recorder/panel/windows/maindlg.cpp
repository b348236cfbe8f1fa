/*
 * Runs the recorder's frameless control panel. Its buttons are skin pictures drawn in paintEvent,
 * and mouse presses and releases are hit-tested into button, volume and panel-drag actions, while
 * a status line and a status window show progress. The constructor builds the region panel, shell,
 * host, recording control and dialog set, then starts timer 1. The first tick replays window
 * messages that came early, runs start-up and starts the audio programs; the second starts the
 * audio driver and scheduler; every tick then drives the control and the region and puts the
 * pictures back to rest. Timer 2 delays the still picture, and closing goes through
 * runCloseOperation with steps built here.
 */
#include "recorder/panel/windows/maindlg.h"

#include "platform/bus/windowwait.h"
#include "platform/core/messagebox.h"
#include "platform/core/mounts.h"
#include "platform/core/processexit.h"
#include "platform/core/programs.h"
#include "platform/desktop/exactplacement.h"
#include "platform/desktop/playsound.h"
#include "platform/desktop/x11desktop.h"
#include "platform/media/filterregistry.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/windows/detailsdlg.h"
#include "recorder/control/recordingcontrol.h"
#include "recorder/control/recordingstart.h"
#include "recorder/core/desktopnotes.h"
#include "recorder/core/formats.h"
#include "recorder/core/messages.h"
#include "recorder/core/messagesenders.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/core/windows/aboutdlg.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/panel/panelvolume.h"
#include "recorder/panel/windows/dialogwiring.h"
#include "recorder/panel/windows/messagewiring.h"
#include "recorder/panel/windows/paneldialogs.h"
#include "recorder/panel/windows/panelshell.h"
#include "recorder/panel/windows/recordingwiring.h"
#include "recorder/region/regionstate.h"
#include "recorder/region/windows/regionpanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include <algorithm>

namespace recorder {
namespace {

// Copies the UTF-8 bytes of a view whose size is passed along, so the view need not end in a null.
QString title(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Help menu commands.
constexpr int kLocalHelp = 32898;
constexpr int kWebHelp = 32899;
constexpr int kTestRecording = 32949;
constexpr int kRestoreInitialSettings = 32961;
constexpr int kOpenStillFolder = 32944;
constexpr int kAbout = 1215;

const char* const kWebHelpAddress = "https://www.pelloravideo.com/user-guide";

// How long the still picture waits for the panel and the markers to leave
// the screen.
constexpr int kStillHideMs = 50;
// How long the close waits at most for the capture process to go.
constexpr int kCaptureEndWaitMs = 1000;

// The still/show picture's pressed form: background mode has one picture.
const char* stillPressed(bool backgroundMode) {
    return backgroundMode ? "SHOW" : "STILL_ON";
}

} // namespace

// The panel stands where it is put (and steps out of a recording's way) on
// a desktop that places managed windows itself, too.
MainDlg::MainDlg(QWidget* frame, MessageDispatcher& messages)
    : QDialog(frame, Qt::Window | Qt::FramelessWindowHint | platform::exactPlacement()),
      messages_(messages) {
    setWindowTitle(title(titles::kPanel));
    title_ = std::make_unique<platform::OwnedTitle>(windowTitle(), this);
    // The size is fixed; placePanel and the drag clamp use the same kPanelWidth and kPanelHeight.
    setFixedSize(kPanelWidth, kPanelHeight);
    // Qt does not erase the widget before paintEvent, which draws the shown pictures straight over
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Needed for dragEnterEvent and dropEvent below to be called at all.
    setAcceptDrops(true);
    // Without tracking, mouseMoveEvent only arrives while a button is held, which is all the
    // volume and panel drags need.
    setMouseTracking(false);

    // 1. The pictures and the controls.
    skin_.load(QGuiApplication::primaryScreen()
                   ? QGuiApplication::primaryScreen()->devicePixelRatio()
                   : 1.0);
    // The pictures are made after the skin is loaded, and their layout follows the current
    // background mode and volume position.
    createPictures();
    status_ = new QLineEdit(this);
    status_->setObjectName(QStringLiteral("1038"));
    status_->setGeometry(statusLineRect());
    status_->setFrame(false);
    status_->setReadOnly(true);
    // The status line only shows text: it cannot be edited and never takes focus.
    status_->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    status_->setFont(font);
    status_->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; color: #7fe3d8; border: none; padding: 0 2px; }"));

    // The region panel reaches this panel only through these callbacks: status text, the Get Video
    // and Show Markers pictures, and a request to take requests soon.
    RegionPanel::PanelAccess access;
    access.window = this;
    access.status = [this](const QString& text) { setStatusText(text); };
    access.getVideoButton = [this](bool pressed) {
        setPicture(PanelTarget::GetWindow,
                   pressed ? QStringLiteral("GET_WINDOW_ON") : QStringLiteral("GET_WINDOW"));
    };
    access.showMarkersButton = [this](const char* picture) {
        setPicture(PanelTarget::ShowMarkers, QString::fromLatin1(picture));
    };
    access.takeRequests = [this] { takeRequestsSoon(); };
    region_ = std::make_unique<RegionPanel>(std::move(access));
    shell_ = std::make_unique<PanelShell>(*this);
    host_ = std::make_unique<PanelHost>(*this);
    // host_ serves as all three host arguments of the control.
    control_ = std::make_unique<RecordingControl>(*host_, *host_, *host_, this);
    attachRecordingControl(*this, *control_);
    // Made after control_, because makePanelDialogs takes it.
    dialogs_ = makePanelDialogs(*this, *control_);
    connect(control_.get(), &RecordingControl::recordingStarted, this,
            [this] { restingPictures(); });
    // A finished recording hides the browser picture, clears ExitRequested and puts every button
    // back to rest.
    connect(control_.get(), &RecordingControl::recordingClosed, this, [this](const QString&) {
        showBrowserPicture(false);
        close_.ExitRequested = false;
        // A captured window kept out of view comes back with the end of the recording.
        if (hiddenWindow_)
            toggleCapturedWindow();
        restingPictures();
    });

    // 2. to 6. Title, status text, settings, place.
    Settings& s = settings();
    setStatusText(s.HideWindow ? QStringLiteral("Ready...Background mode")
                               : QStringLiteral("Ready...Screen capture mode"));
    // Deferred to the event loop, so the raise and the activation come once the panel is shown.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
    settingsStore().saveSettings();
    // What this desktop cannot do: the latest note on the status line, all
    // of them in the hints window, which nothing waits for.
    desktopNotes().setShow([this](const QString& latest, const QStringList& all) {
        setStatusText(latest);
        audio::DetailsDlg::show(all.join(QLatin1String("\r\n\r\n")));
    });
    region_->sayWhatTheDesktopLacks();
    // placePanel puts the panel near the lower-right corner of the desktop.
    placePanel();
    // Stays-on-top follows OnTop: any nonzero value turns it on.
    setWindowFlag(Qt::WindowStaysOnTopHint, s.OnTop != 0);
    // 7. The panel is never recorded: when a recording starts, the
    // recorder's own windows step out of the capture area (see the region's
    // recording view), so a panel kept beside it needs nothing more here.

    // 8. Timer 1 drives everything after this.
    timer1_.start(1000, this);
    // Mouse presses and releases are ignored until this is set.
    PanelReady = true;
}

MainDlg::~MainDlg() {
    // The show callback captures this, so it is removed before the panel goes.
    desktopNotes().setShow(nullptr);
    // Reset in the body, so the control goes before any member of the panel is destroyed, whatever
    // the declaration order.
    control_.reset();
}

RecordingsShell& MainDlg::recordingsShell() {
    return *shell_;
}

// ---- Pictures -------------------------------------------------------------------

void MainDlg::createPictures() {
    // The list is rebuilt from scratch on each call. The browser picture is added last and starts
    // hidden; pictureAt takes the last match, so pictures added later lie on top.
    pictures_.clear();
    for (const PanelControl& c : panelControls(settings().HideWindow != 0, volumePosition_))
        pictures_.push_back({c.id, c.rect, QString::fromLatin1(c.picture), true});
    const PanelControl browser = browserControl();
    pictures_.push_back({browser.id, browser.rect, QString::fromLatin1(browser.picture), false});
}

MainDlg::Picture* MainDlg::pictureFor(PanelTarget target) {
    // nth picks among pictures that share an id and counts down only on matches. For nth 1, the
    // first PlayOrView match takes it to 0 and the second match is returned.
    auto byId = [this](int id, int nth = 0) -> Picture* {
        for (Picture& p : pictures_)
            if (p.id == id && nth-- == 0)
                return &p;
        return nullptr;
    };
    switch (target) {
    case PanelTarget::GetWindow:
        return byId(panelid::GetWindow);
    case PanelTarget::Still:
        return byId(panelid::Still);
    case PanelTarget::Record:
        return byId(panelid::Record);
    case PanelTarget::Play:
        // Play and View share one id: the first picture with it is Play, the second is View.
        return byId(panelid::PlayOrView, 0);
    case PanelTarget::View:
        return byId(panelid::PlayOrView, 1);
    case PanelTarget::ShowMarkers:
        return byId(panelid::ShowMarkers);
    case PanelTarget::Minimize:
        return byId(panelid::Minimize);
    case PanelTarget::Exit:
        return byId(panelid::Exit);
    case PanelTarget::Help:
        return byId(panelid::Help);
    case PanelTarget::Settings:
        return byId(panelid::Settings);
    case PanelTarget::Browser:
        return byId(panelid::Browser);
    case PanelTarget::VolumeTrack:
        return byId(panelid::VolumeTrack);
    case PanelTarget::None:
        return nullptr;
    }
    return nullptr;
}

void MainDlg::setPicture(PanelTarget target, const QString& name) {
    // Repaints only the picture's own rectangle, and only when the name changes, so the calls made
    // on every tick cost nothing when nothing changed.
    if (Picture* p = pictureFor(target); p && p->name != name) {
        p->name = name;
        update(p->rect);
    }
}

void MainDlg::showBrowserPicture(bool shown) {
    // browserShown_ is set even when there is no browser picture, because the hit tests read it.
    browserShown_ = shown;
    if (Picture* p = pictureFor(PanelTarget::Browser); p && p->shown != shown) {
        p->shown = shown;
        update(p->rect);
    }
}

QString MainDlg::recordPicture() const {
    return recording() ? QStringLiteral("STOP") : QStringLiteral("RECORD");
}

QString MainDlg::playPicture() const {
    if (!recording())
        return QStringLiteral("PLAY");
    const int pause = recordingState().PauseState;
    // PauseState 1 or 2 shows RESTART; 0, 3 or any other value shows PAUSE.
    return pause == 1 || pause == 2 ? QStringLiteral("RESTART") : QStringLiteral("PAUSE");
}

// Every button back to the picture its state gives.
void MainDlg::openSettingsDialog() {
    // opened() puts an unavailable note on the status line when the opener returns false.
    opened(dialogs_->settings(this), QStringLiteral("The settings dialog"));
}

void MainDlg::restingPictures() {
    setPicture(PanelTarget::Record, recordPicture());
    setPicture(PanelTarget::Play, playPicture());
    setPicture(PanelTarget::View, QStringLiteral("VIEW"));
    setPicture(PanelTarget::Settings, QStringLiteral("SETTINGS"));
    setPicture(PanelTarget::Help, QStringLiteral("HELP"));
    setPicture(PanelTarget::Minimize, QStringLiteral("MINIMIZE"));
    setPicture(PanelTarget::Exit, QStringLiteral("EXIT"));
    // While timer 2 runs a still picture is pending, so the pressed Still picture stays.
    if (!timer2_.isActive())
        setPicture(PanelTarget::Still,
                   backgroundMode() ? QStringLiteral("SHOW") : QStringLiteral("STILL"));
}

QString MainDlg::pictureAt(QPoint at) const {
    // Empty when no shown picture covers the point.
    QString name;
    for (const Picture& p : pictures_)
        if (p.shown && p.rect.contains(at))
            name = p.name; // the last created lies on top
    return name;
}

void MainDlg::paintEvent(QPaintEvent*) {
    // The skin is reloaded when the current device pixel ratio calls for another scale, for
    // example after the panel moves to a screen with different scaling.
    if (PanelSkin::scaleFor(devicePixelRatioF()) != skin_.scale())
        skin_.load(devicePixelRatioF());
    QPainter painter(this);
    for (const Picture& p : pictures_)
        if (p.shown)
            painter.drawPixmap(p.rect.topLeft(), skin_.picture(p.name));
}

// ---- Status line and status window ------------------------------------------------

void MainDlg::setStatusText(const QString& text) {
    // Every status line also goes to the trace, for whoever watches the program.
    DebugTrace(QStringLiteral("Status: %1").arg(text));
    status_->setText(text);
    // The cursor goes back to the start, so a text longer than the line shows its beginning.
    status_->setCursorPosition(0);
}

QString MainDlg::statusText() const {
    return status_->text();
}

void MainDlg::setStatusWindowText(const QString& text) {
    // An empty text deletes the window; the next non-empty text makes a new one.
    if (text.isEmpty()) {
        delete statusWindow_;
        statusWindow_ = nullptr;
        return;
    }
    if (!statusWindow_) {
        // Over the capture-area group, whose buttons rest while a recording runs.
        statusWindow_ = new QTextEdit(this);
        statusWindow_->setObjectName(QStringLiteral("118"));
        // A fixed rectangle inside the panel, from (7,63) to (221,135).
        statusWindow_->setGeometry(QRect(QPoint(7, 63), QPoint(221, 135)));
        statusWindow_->setReadOnly(true);
        statusWindow_->setFocusPolicy(Qt::NoFocus);
        statusWindow_->setFrameStyle(0);
        statusWindow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        statusWindow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        statusWindow_->setLineWrapMode(QTextEdit::NoWrap);
        QFont font(QStringLiteral("arial"));
        font.setPixelSize(13);
        statusWindow_->setFont(font);
        statusWindow_->document()->setDocumentMargin(1);
        statusWindow_->setStyleSheet(QStringLiteral(
            "QTextEdit { background: #0c1015; color: #d5dce5; border: 1px solid #3a4452;"
            " border-radius: 4px; }"));
        statusWindow_->show();
    }
    // Cut to 1000 characters, and CRLF becomes LF. toPlainText returns LF, so without this the
    // comparison below would always differ and the text would be rewritten on every call.
    QString limited = text.left(1000);
    limited.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (statusWindow_->toPlainText() != limited) {
        statusWindow_->setPlainText(limited);
        DebugTrace(QStringLiteral("Status window: %1")
                       .arg(QString(limited).replace(QLatin1Char('\n'), QStringLiteral(" | "))));
        // Shown now: a stop that follows waits for its graph without
        // handling events.
        if (statusWindow_->isVisible())
            statusWindow_->repaint();
    }
}

QString MainDlg::statusWindowText() const {
    return statusWindow_ ? statusWindow_->toPlainText() : QString();
}

// ---- Place ------------------------------------------------------------------------

QRect MainDlg::desktopRect() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    // 1024x768 is used when there is no primary screen.
    QRect r = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    // A desktop that spans x 0 is cut to start there, so -1920..1919 becomes 0..1919; one lying
    // wholly left of 0 keeps its left edge. A negative top is always cut to 0.
    if (r.left() < 0 && r.right() > 0)
        r.setLeft(0);
    if (r.top() < 0)
        r.setTop(0);
    return r;
}

void MainDlg::placePanel() {
    const QRect d = desktopRect();
    // 30 px in from the right edge and 100 px up from the bottom. On a desktop of 0..1919 by
    // 0..1079, x is 1890 minus kPanelWidth and y is 980 minus kPanelHeight.
    move(d.right() + 1 - kPanelWidth - 30, d.bottom() + 1 - kPanelHeight - 100);
}

void MainDlg::setOnTop(bool onTop) {
    const bool visible = isVisible();
    // Changing the flags of a shown Qt window hides it, so the panel is shown again when it was
    // visible.
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        show();
}

// ---- Timers and start-up ----------------------------------------------------------

void MainDlg::restartTimer1() {
    timer1_.start(1000, this);
}

void MainDlg::takeRequestsSoon() {
    control_->takeRequestsSoon();
}

void MainDlg::stopTimer1() {
    timer1_.stop();
}

bool MainDlg::audioFixUps() {
    const StartupFacts& f = facts();
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    // Spekto keeps its value only when IsVistaOrLater is set.
    if (!f.IsVistaOrLater)
        s.Spekto = 0;
    // Spekto 2 forces these audio settings, clears both only-flags and saves.
    if (f.IsVistaOrLater && s.Spekto == 2) {
        s.AudioSource = QStringLiteral("VarAru5");
        s.AudioOutput = QStringLiteral("Out");
        s.AudioOnly = 0;
        s.VideoOnly = 0;
        store.saveSettings();
    }
    // With AudioGopher on, Spekto is turned off. Only this save is checked, and if it fails the
    // caller stops.
    if (f.IsVistaOrLater && s.AudioGopher) {
        s.Spekto = 0;
        if (!store.saveSettings()) {
            platform::messageBox(QStringLiteral("Cannot write to file Settings.ini"));
            return false;
        }
    }
    return true;
}

bool MainDlg::panelStartup() {
    StartupFacts& f = facts();
    // The steps run in order, and any failure ends start-up with false: version facts, the filter
    // registry and the two graphs, the settings load, then audioFixUps.
    detectSystemVersion(f);
    // The two graphs: recordings and still pictures.
    if (!platform::media::FilterRegistry::instance().ready() ||
        !control_->engine().createGraphs()) {
        platform::messageBox(QStringLiteral("Cannot Initialize DirectX"));
        return false;
    }
    // The first recording starts as quickly as the later ones.
    platform::media::FilterRegistry::instance().loadElementsInBackground();
    SettingsStore& store = settingsStore();
    if (!store.loadSettings()) {
        platform::messageBox(QStringLiteral("Cannot open file Settings.ini"));
        return false;
    }
    Settings& s = store.record;
    // Hot keys are registered only when Hide is nonzero at start-up.
    if (s.Hide != 0)
        registerPanelHotKeys();
    if (!audioFixUps())
        return false;
    // managedAudio_ is true when either audio helper setting is still on after audioFixUps.
    managedAudio_ = s.AudioGopher || s.Spekto;
    return true;
}

void MainDlg::firstTickStartup() {
    const Settings& s = settings();
    const StartupFacts& f = facts();
    FirstTickFacts tick;
    tick.backgroundMode = s.HideWindow != 0;
    tick.isVistaOrLater = f.IsVistaOrLater;
    tick.isWindows8 = f.IsWindows8;
    tick.basicTheme = s.BasicTheme;
    tick.showStart = s.ShowStart != 0;
    tick.welcomeShown = welcomeShown_;
    // welcomeShown_ is set now, before the deferred open, so a later firstTickChoice sees it.
    const FirstTickChoice choice = firstTickChoice(tick);
    if (choice.welcome)
        welcomeShown_ = true;
    // The dialogs open once the tick is over: the panel goes on ticking
    // (start-up, requests, the region's tracker) while they are shown.
    QTimer::singleShot(0, this, [this, choice, detection = (s.Message & 1) != 0] {
        // detection was read from bit 0 of Message at scheduling time and captured by value, so a
        // change made before this runs does not affect it.
        if (choice.welcome)
            opened(dialogs_->welcome(this), QStringLiteral("The welcome dialog"));
        if (choice.otherWelcome)
            opened(dialogs_->otherWelcome(this), QStringLiteral("The welcome dialog"));
        const auto detectionMode = [this, detection] {
            if (detection)
                opened(dialogs_->detectionMode(this),
                       QStringLiteral("The video detection mode dialog"));
        };
        // The detection mode dialog follows once the switcher has started.
        if (choice.themeSwitcher)
            startThemeSwitcher(*choice.themeSwitcher, this,
                               [detectionMode](bool) { detectionMode(); });
        else
            detectionMode();
    });
    // On-top is applied again here, after the first tick loaded the settings.
    setOnTop(s.OnTop != 0);
    // The screen restorer, once: its two %s are the frame title and the last recording.
    if (!platform::findWindow(title(titles::kScreenRestorer))) {
        const OutsideProgram& restorer = outsideProgram(OutsideProgramId::ScreenRestorer);
        QStringList args = platform::splitArgumentLine(title(restorer.arguments));
        const QStringList values{f.MainWindowTitle, recordingState().RecordingPath};
        // Each "%s" argument is replaced in turn, so arguments "-t %s -f %s" get the main window
        // title and then the last recording path. A third "%s" would stay as written.
        int next = 0;
        for (QString& a : args)
            if (a == QLatin1String("%s") && next < values.size())
                a = values[next++];
        platform::startProgram(programFile(title(restorer.file)), args);
    }
}

void MainDlg::secondTickStartup() {
    // The manual markers come with the region's own first tick.
    const Settings& s = settings();
    if (s.AudioGopher) {
        // The first tick may have opened it already: one driver only.
        const OutsideProgram& driver = outsideProgram(OutsideProgramId::AudioDriver);
        if (!platform::findWindow(title(driver.title)))
            platform::startProgram(programFile(title(driver.file)), {});
    }
    startSchedulerAtStartup();
}

// Joins ProgramFolder and the name with a forward slash.
QString MainDlg::programFile(const QString& name) const {
    return facts().ProgramFolder + QLatin1Char('/') + name;
}

void MainDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The universal audio driver's window rides on the panel, docked above
    // its top-left corner.
    const Settings& s = settings();
    // Acts only with AudioGopher on and Spekto 0, and only when the driver's window exists.
    if (!s.AudioGopher || s.Spekto != 0)
        return;
    const QString driver = title(outsideProgram(OutsideProgramId::AudioDriver).title);
    if (!platform::findWindow(driver))
        return;
    platform::X11Desktop desktop;
    for (const platform::DesktopWindowInfo& w : desktop.topLevelWindows())
        if (w.title == driver) {
            // The first window with the driver's title is moved so that its frame's bottom meets
            // the panel's top: a panel frame at (1500,600) and a driver frame 40 px tall give
            // (1500,560).
            const QPoint corner = frameGeometry().topLeft();
            desktop.moveWindow(w.id, QPoint(corner.x(), corner.y() - w.frame.height()));
            break;
        }
}

void MainDlg::timerEvent(QTimerEvent* event) {
    // Timer 2 is the still-picture delay. Timers other than 1 and 2 go to QDialog.
    if (event->timerId() == timer2_.timerId()) {
        onStillTimer();
        return;
    }
    if (event->timerId() != timer1_.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    ++ticks_;
    if (ticks_ == 1) {
        // routed_ is set before the replay, so windowMessage routes new messages directly instead
        // of queueing them. std::exchange leaves earlyMessages_ empty.
        routed_ = true;
        // What came before the panel could hear it is heard now.
        const auto early = std::exchange(earlyMessages_, {});
        for (const EarlyMessage& m : early)
            messages_.routePanelMessage(m.message, m.wParam, m.lParam);
        // A failed start-up returns without firstTickStartup or any tick steps. On success, the
        // first tick's steps run later in firstTickDone, once the audio programs have started.
        if (!panelStartup())
            return;
        firstTickStartup();
        // The panel counts as started once the audio programs are there; the
        // ticks go on meanwhile.
        startAudioProgramsAtStartup(this, [this] { firstTickDone(); });
        return;
    }
    // The second tick starts the driver and the scheduler; every later tick makes the driver
    // window follow the panel.
    if (ticks_ == 2)
        secondTickStartup();
    else
        followPanelWithDriverWindow(isVisible());
    tickSteps();
}

void MainDlg::firstTickDone() {
    DebugTrace(QStringLiteral("\r\nPanel started"));
    // The control is marked ready before its first round of tick steps.
    control_->setReady();
    tickSteps();
}

// What every tick does after its own start-up steps.
void MainDlg::tickSteps() {
    // Running from a removable drive: when the drive is gone, so is the program.
    if (facts().ThumbDriveMode && !platform::isMounted(facts().ThumbDrive)) {
        // The process ends with code 0 as soon as the removable drive is no longer mounted.
        timer1_.stop();
        platform::endProcess(0);
    }
    // Order on each tick: the control's tick, the optional tick_ callback, the region's tick, then
    // the browser picture and the resting pictures.
    control_->onTick();
    if (tick_)
        tick_();
    region_->panelTick();
    // Background mode: the browser picture comes with the third supervised tick.
    recordingTicks_ = recording() ? recordingTicks_ + 1 : 0;
    if (backgroundMode() && recordingTicks_ == 3)
        showBrowserPicture(true);
    restingPictures();
}

// ---- Mouse ------------------------------------------------------------------------

bool MainDlg::recording() const {
    return recordingState().Recording;
}

bool MainDlg::backgroundMode() const {
    return settings().HideWindow != 0;
}

void MainDlg::clickSound() const {
    platform::playSoundAsync(programFile(QStringLiteral("sound1.wav")));
}

void MainDlg::pressPicture(PanelTarget target) {
    switch (target) {
    case PanelTarget::Record:
        // Record's pressed form depends on the recording state: STOP_ON while recording, RECORD_ON
        // otherwise. During a recording, Play shows BNCLICKED when its picture would be RESTART
        // and PAUSE_ON otherwise.
        setPicture(target, recording() ? QStringLiteral("STOP_ON") : QStringLiteral("RECORD_ON"));
        break;
    case PanelTarget::Play:
        if (!recording())
            setPicture(target, QStringLiteral("PLAY1_ON"));
        else
            setPicture(target, playPicture() == QLatin1String("RESTART")
                                   ? QStringLiteral("BNCLICKED")
                                   : QStringLiteral("PAUSE_ON"));
        break;
    case PanelTarget::Still:
        setPicture(target, QString::fromLatin1(stillPressed(backgroundMode())));
        break;
    case PanelTarget::GetWindow:
    case PanelTarget::ShowMarkers:
    case PanelTarget::Settings:
    case PanelTarget::Help:
    case PanelTarget::View:
    case PanelTarget::Minimize:
    case PanelTarget::Exit:
        if (Picture* p = pictureFor(target))
            setPicture(target, p->name.endsWith(QLatin1String("_ON")) ? p->name : p->name + "_ON");
        break;
    default:
        break;
    }
}

void MainDlg::mousePressEvent(QMouseEvent* event) {
    // Presses are ignored before PanelReady and for any button but the left.
    if (!PanelReady || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // hitTestPress uses the point, the knob position, the mode and the browser picture to decide
    // whether the press starts a volume drag, presses a button or drags the panel.
    const PressHit hit = hitTestPress(at, volumePosition_, backgroundMode(), browserShown_);
    switch (hit.kind) {
    case PressKind::VolumeDrag:
        DraggingVolume = true;
        break;
    case PressKind::Button:
        pressed_ = hit.button;
        pressPicture(hit.button);
        break;
    case PressKind::PanelDrag:
        DraggingPanel = true;
        // Global positions are kept because the panel moves under the pointer during the drag, and
        // local positions would shift with it.
        dragPressGlobal_ = event->globalPosition().toPoint();
        dragPanelStart_ = pos();
        break;
    case PressKind::Nothing:
        break;
    }
}

void MainDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The volume follows the pointer only inside the drag area; leaving the area ends the volume
    // drag until the next press.
    if (DraggingVolume && insideVolumeDragArea(at)) {
        setVolumePosition(volumePositionFor(at.x()), true);
        return;
    }
    DraggingVolume = false;
    if (DraggingPanel)
        move(dragPanelStart_ + event->globalPosition().toPoint() - dragPressGlobal_);
}

void MainDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (!PanelReady || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (DraggingPanel) {
        DraggingPanel = false;
        // Kept on the desktop; then shown again and its meter redrawn.
        const QRect d = desktopRect();
        QPoint place = pos();
        // After a drag the panel is clamped onto the desktop: with left 0 and right 1919, x is
        // held between 0 and 1920 minus kPanelWidth.
        place.setX(std::clamp(place.x(), d.left(), d.right() + 1 - kPanelWidth));
        place.setY(std::clamp(place.y(), d.top(), d.bottom() + 1 - kPanelHeight));
        move(place);
        // The panel is restored and the level meter reset once the event loop runs again.
        QTimer::singleShot(0, this, [this] {
            showNormal();
            resetLevelMeter();
        });
        return;
    }
    // The release is hit-tested on its own, so a button acts only if the pointer is released over
    // it. pressed_ and any volume drag end here.
    const PanelTarget target = hitTestRelease(at, browserShown_);
    DraggingVolume = false;
    pressed_ = PanelTarget::None;
    if (target == PanelTarget::VolumeTrack) {
        // A release on the track jumps the knob there and applies the volume.
        setVolumePosition(volumePositionFor(at.x()), true);
        return;
    }
    release(target, at);
    // After every other release the pictures go back to rest, replacing the pressed forms that
    // pressPicture set.
    restingPictures();
}

void MainDlg::setVolumePosition(int position, bool apply) {
    volumePosition_ = position;
    for (Picture& p : pictures_)
        if (p.id == panelid::VolumeKnob) {
            // Both the old and the new knob rectangles are repainted, so the knob leaves no trace
            // behind.
            update(p.rect);
            p.rect = volumeKnobRect(position);
            update(p.rect);
        }
    // The position reaches the desktop volume sinks only when apply is set.
    if (apply)
        applyVolume(position, desktopVolumeSinks());
}

void MainDlg::release(PanelTarget target, QPoint at) {
    RecordingState& state = recordingState();
    Settings& s = settings();
    switch (target) {
    case PanelTarget::None:
    case PanelTarget::VolumeTrack:
        return;
    case PanelTarget::Browser: {
        // Another window of the browser; the desktop's browser when that fails.
        const platform::StartResult r =
            platform::openDocument(programFile(QStringLiteral("test.html")));
        // A failed start only puts a note on the status line.
        if (!r.started)
            setStatusText(QStringLiteral("Cannot open a browser window"));
        return;
    }
    case PanelTarget::GetWindow:
        // Get Video does nothing while recording.
        if (recording())
            return;
        setPicture(target, QStringLiteral("GET_WINDOW_ON"));
        region_->pressGetVideo(mapToGlobal(at));
        return;
    case PanelTarget::Still:
        if (backgroundMode()) {
            // In background mode, Still hides or restores the captured window instead of taking a
            // picture.
            toggleCapturedWindow();
            return;
        }
        setPicture(target, QStringLiteral("STILL_ON"));
        // onStillTimer takes the picture a second later; until then restingPictures leaves
        // STILL_ON in place.
        timer2_.start(1000, this);
        if (!recording()) {
            platform::X11Desktop desktop;
            const QRect d = desktopRect();
            // Outside a recording, the pointer moves to 10 px above the desktop's bottom at the
            // clicked screen x, and camera1.wav plays.
            desktop.movePointer(QPoint(at.x() + x(), d.bottom() - 10));
            platform::playSoundAsync(programFile(QStringLiteral("camera1.wav")));
        }
        return;
    case PanelTarget::Record:
        // When pressRecord returns true, the pressed Stop picture is shown.
        if (control_->pressRecord(false))
            setPicture(target, QStringLiteral("STOP_ON"));
        return;
    case PanelTarget::Play:
        if (state.Recording) {
            // Basic set-up and the universal audio driver record without pausing.
            if (s.Screen == 1 || s.AudioGopher) {
                setStatusText(QStringLiteral("This recording cannot pause (basic set-up or "
                                             "Universal Audio Driver)"));
                return;
            }
            // Pause steps through PauseState: 0 becomes 1 and 2 becomes 3, with the picture set to
            // match. States 1 and 3 are left alone, and the control is asked to take requests in
            // every case.
            if (state.PauseState == 0) {
                setPicture(target, QStringLiteral("RESTART"));
                state.PauseState = 1;
            } else if (state.PauseState == 2) {
                setPicture(target, QStringLiteral("PAUSE"));
                state.PauseState = 3;
            }
            takeRequestsSoon();
            return;
        }
        // Outside a recording, Play plays the last recording.
        clickSound();
        playLast();
        return;
    case PanelTarget::View:
        clickSound();
        setPicture(target, QStringLiteral("VIEW_ON"));
        opened(dialogs_->recordingsList(this), QStringLiteral("The recordings list"));
        return;
    case PanelTarget::ShowMarkers:
        if (recording())
            return;
        clickSound();
        // Shows the marker corners and the size they span: xTop 100, yTop 50, xBottom 740 and
        // yBottom 530 show "100,50,740,530 (640,480)".
        setStatusText(QStringLiteral("%1,%2,%3,%4 (%5,%6)")
                          .arg(s.xTop)
                          .arg(s.yTop)
                          .arg(s.xBottom)
                          .arg(s.yBottom)
                          .arg(s.xBottom - s.xTop)
                          .arg(s.yBottom - s.yTop));
        region_->showMarkers();
        return;
    case PanelTarget::Minimize:
        setPicture(target, QStringLiteral("MINIMIZE"));
        showMinimized();
        return;
    case PanelTarget::Exit:
        requestClose();
        return;
    case PanelTarget::Help:
        setPicture(target, QStringLiteral("HELP_ON"));
        // The menu opens 10 px above the click point in screen terms, since x() and y() are the
        // panel's position.
        showHelpMenu(QPoint(x() + at.x(), y() + at.y() - 10));
        return;
    case PanelTarget::Settings:
        // Refused while recording, and the Settings picture is put back.
        if (recording()) {
            platform::messageBox(QStringLiteral("Cannot access this function at this time"));
            setPicture(target, QStringLiteral("SETTINGS"));
            return;
        }
        clickSound();
        setPicture(target, QStringLiteral("SETTINGS_ON"));
        // audioFixUps runs again before the dialog opens; if its save fails, the dialog does not
        // open.
        if (!audioFixUps())
            return;
        managedAudio_ = s.AudioGopher || s.Spekto;
        opened(dialogs_->settings(this), QStringLiteral("The settings dialog"));
        return;
    }
}

// ---- Still picture ----------------------------------------------------------------

void MainDlg::onStillTimer() {
    // Timer 2 fires once. wasRecording is fixed at this moment and carried through both callbacks.
    timer2_.stop();
    const bool wasRecording = recording();
    // The screen first (a desktop may ask its user which one to share), held
    // ready until the picture is taken; then the panel and the markers leave
    // it, and the picture is taken once they are off the screen.
    control_->engine().prepareScreen(
        true, [self = QPointer<MainDlg>(this), wasRecording](std::shared_ptr<void> hold) {
            if (!self)
                return;
            self->hide();
            self->region_->manual().setMarkersShown(false);
            QTimer::singleShot(kStillHideMs, self, [self, wasRecording, hold] {
                if (self)
                    self->takeStillPicture(wasRecording);
            });
        });
}

void MainDlg::takeStillPicture(bool wasRecording) {
    const SettingsStore& store = settingsStore();
    const Settings& s = store.record;
    StillRequest still;
    // QRect(QPoint, QPoint) includes its bottom-right corner, hence the -1: markers (100,50) and
    // (740,530) give a 640x480 area. normalized() keeps the size positive when the markers are
    // swapped.
    still.area = QRect(QPoint(s.xTop, s.yTop), QPoint(s.xBottom - 1, s.yBottom - 1)).normalized();
    still.folder = store.StillFolder;
    still.recordingRuns = wasRecording;
    still.fullScreen = s.Fullscreen != 0;
    still.desktop = host_->screenFacts().DesktopBounds;
    const EngineOutcome taken = control_->engine().takeStillPicture(still);
    // The outcome is shown in every case; the note naming the folder appears only on success.
    showOutcome(taken, {});
    if (taken.ok)
        setStatusText(QStringLiteral("Still picture saved in %1").arg(store.StillFolder));
    // Outside a recording the panel and markers come back at once; during a recording the panel
    // stays hidden until the timer below brings it back.
    if (!wasRecording) {
        showNormal();
        region_->manual().setMarkersShown(true);
        QTimer::singleShot(0, this, [] { resetLevelMeter(); });
    }
    restingPictures();
    // A second later the panel is back in any case: during a recording too,
    // where its Stop button is the way to end it.
    QTimer::singleShot(1000, this, [this] {
        showNormal();
        update();
    });
}

// ---- Play the last recording ------------------------------------------------------

void MainDlg::playLast() {
    // playLastRecording gets every fact and action it needs as these callbacks; this method only
    // supplies them and sets the Play picture afterwards.
    PlaySteps steps;
    steps.recording = [] { return bool(recordingState().Recording); };
    steps.protocol = [] { return settings().Protocol; };
    steps.lastRecording = [] { return recordingState().RecordingPath; };
    steps.openRecordingsList = [this] {
        opened(dialogs_->recordingsList(this), QStringLiteral("The recordings list"));
    };
    steps.openDocument = [](const QString& path) {
        // A document is opened only when the file exists, and it counts only when the open reports
        // started.
        return QFileInfo::exists(path) && platform::openDocument(path).started;
    };
    steps.playerProgram = [] {
        // The player is a fixed path under ProgramFilesFolder, and it runs only if that file is
        // executable.
        return settingsStore().ProgramFilesFolder +
               QStringLiteral("/Windows Media Player/wmplayer");
    };
    steps.runPlayer = [](const QString& program, const QString& path) {
        return QFileInfo(program).isExecutable() && platform::startProgram(program, {path}).started;
    };
    steps.recordingFolder = [] { return settings().RecordingFolder; };
    steps.openFolder = [](const QString& folder) {
        return !folder.isEmpty() && platform::openDocument(folder).started;
    };
    playLastRecording(steps);
    setPicture(PanelTarget::Play, playPicture());
}

// ---- Help ---------------------------------------------------------------------------

void MainDlg::showHelpMenu(QPoint at) {
    // Each action carries its command number as data. menu.exec returns null when the menu is
    // dismissed, and the Help picture is restored either way.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("286"));
    auto add = [&](const QString& text, int command) {
        QAction* action = menu.addAction(text);
        action->setData(command);
    };
    add(QStringLiteral("Local Help"), kLocalHelp);
    add(QStringLiteral("Web Help"), kWebHelp);
    menu.addSeparator();
    add(QStringLiteral("Test recording"), kTestRecording);
    add(QStringLiteral("Restore initial settings"), kRestoreInitialSettings);
    add(QStringLiteral("Open &Still image folder"), kOpenStillFolder);
    menu.addSeparator();
    add(QStringLiteral("About"), kAbout);
    QAction* chosen = menu.exec(at);
    setPicture(PanelTarget::Help, QStringLiteral("HELP"));
    if (chosen)
        helpCommand(chosen->data().toInt());
}

void MainDlg::helpCommand(int command) {
    switch (command) {
    case kLocalHelp: {
        const QString guide = programFile(QStringLiteral("user_guide_plq.htm"));
        // A missing guide and a failed open give the same message.
        if (!QFileInfo::exists(guide) || !platform::openDocument(guide).started)
            platform::messageBox(QStringLiteral("Cannot open file user_guide_plq.htm"));
        return;
    }
    case kWebHelp:
        platform::openDocument(QString::fromLatin1(kWebHelpAddress));
        return;
    case kTestRecording:
        testRecording();
        return;
    case kRestoreInitialSettings:
        // The panel closes only when restoring succeeded.
        if (settingsStore().restoreInitialSettings())
            closePanel();
        return;
    case kOpenStillFolder: {
        const QString folder = settingsStore().StillFolder;
        // An empty, missing or unopenable folder gets the same message, which names the folder.
        if (folder.isEmpty() || !QFileInfo(folder).isDir() ||
            !platform::openDocument(folder).started)
            platform::messageBox(QStringLiteral("Cannot find or open folder \"%1\"").arg(folder));
        return;
    }
    case kAbout: {
        CAboutDlg dialog(this);
        dialog.exec();
        return;
    }
    default:
        return;
    }
}

void MainDlg::testRecording() {
    Settings& s = settings();
    // Background mode refuses the test and offers to switch itself off; either way no test runs.
    if (s.HideWindow) {
        const int answer = platform::messageBox(
            QStringLiteral("This test cannot be performed in Background mode.\n\nWould you like to "
                           "reset Pellora Video Capture to regular screen capture mode?"),
            platform::MB_YESNO);
        if (answer == platform::IDYES)
            opened(dialogs_->backgroundModeOff(this),
                   QStringLiteral("Switching background mode off"));
        return;
    }
    // The test overwrites the protocol and the bitrates (3000 video, 192 audio) in the saved
    // settings before the control is asked to start.
    s.Protocol = int(Format::WindowsMedia);
    s.VideoBitrate = 3000;
    s.AudioBitrate = 192;
    settingsStore().saveSettings();
    control_->requestTestRecording();
    recordingState().StartRequest = true;
    takeRequestsSoon();
}

// ---- Drag and drop ----------------------------------------------------------------

void MainDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted on entry; the drop itself checks for a file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainDlg::dropEvent(QDropEvent* event) {
    // Only the first usable dropped file counts, and it becomes RecordingPath.
    const std::optional<QString> file = firstDroppedFile(event->mimeData()->urls());
    if (!file)
        return;
    event->acceptProposedAction();
    recordingState().RecordingPath = *file;
    setStatusText(droppedFileStatus(*file));
}

// ---- Background mode --------------------------------------------------------------

void MainDlg::toggleCapturedWindow() {
    const Settings& s = settings();
    // Acts only in background mode.
    if (!s.HideWindow)
        return;
    RegionState& region = regionState();
    platform::X11Desktop desktop;
    // During a recording with no picked window, and while not exiting, the toggle is refused with
    // a message.
    if ((region.PickedWindowTitle.isEmpty() || !region.PickedWindow) && recording() &&
        !close_.Exiting) {
        platform::messageBox(
            QStringLiteral("Cannot perform this operation. Video stream not captured (window=%1 "
                           "%2). Click the window you want to record (ouside video area) before "
                           "recording.")
                .arg(region.PickedWindowTitle)
                .arg(qulonglong(region.PickedWindow)));
        return;
    }
    // While recording with nothing hidden, the picked window becomes fully transparent and is
    // remembered. When a window is hidden, it is made opaque again and forgotten, recording or
    // not. In any other case nothing happens.
    if (!hiddenWindow_ && recording()) {
        hiddenWindow_ = region.PickedWindow;
        desktop.setWindowOpacity(hiddenWindow_, 0.0);
    } else if (hiddenWindow_) {
        desktop.setWindowOpacity(hiddenWindow_, 1.0);
        hiddenWindow_ = 0;
    }
}

// ---- Close ------------------------------------------------------------------------

CloseSteps MainDlg::closeSteps() {
    // Each close step is a callback; runCloseOperation decides which of them run and when.
    CloseSteps c;
    c.recording = [] { return bool(recordingState().Recording); };
    c.closeRecordStopWindow = [] {
        postToPeer(QStringLiteral("RECORD_STOP"), platform::WM_CLOSE, 0, 0);
    };
    c.message = [](const QString& text) { platform::messageBox(text); };
    c.hiddenCapturedWindow = [this] { return backgroundMode() && hiddenWindow_ != 0; };
    c.toggleCapturedWindow = [this] { toggleCapturedWindow(); };
    c.captureProcessRunning = [] { return platform::findWindow(title(titles::kCaptureProcess)); };
    // The capture process is told the packets are ready to end. The close then waits at most
    // kCaptureEndWaitMs for its window to go, and goes on whatever the wait reports.
    c.endCaptureProcess = [this](std::function<void()> then) {
        sendPacketReadyEnd();
        // The capture process finishes its file and goes; the close goes on
        // then, or after a second in any case.
        platform::whenWindowGone(title(titles::kCaptureProcess), kCaptureEndWaitMs, this,
                                 [then](bool) { then(); });
    };
    c.closeLevelMeter = [] { postToPeer(title(titles::kLevelMeter), platform::WM_CLOSE, 0, 0); };
    c.stopRecordingGraph = [this] {
        // Timer 1 stops first, so no tick runs while the recording closes.
        timer1_.stop();
        control_->closeRecording();
    };
    c.closeHelpers = [] {
        for (const QString& t : {QStringLiteral("dvdauthor"), title(titles::kScreenRestorer),
                                 title(titles::kAudioDriver)})
            sendToPeer(t, platform::WM_CLOSE, 0, 0);
    };
    c.closeScheduler = [] { postToPeer(title(titles::kScheduler), platform::WM_CLOSE, 0, 0); };
    c.unregisterFilters = [this] {
        // Filters are unregistered only in thumb-drive mode with FilterState 0.
        if (facts().ThumbDriveMode && facts().FilterState == 0) {
            const OutsideProgram& p = outsideProgram(OutsideProgramId::UnregisterFilters);
            platform::startProgram(programFile(title(p.file)), {});
        }
    };
    c.endProcess = [this] {
        timer1_.stop();
        timer2_.stop();
        // Ends the event loop; the process ends with code 0 when main returns.
        QApplication::exit(0);
    };
    return c;
}

void MainDlg::runClose(bool confirmed) {
    // A confirmed close marks the exit as requested, while a plain request leaves the flag as it
    // is. Both run the close operation with a fresh set of steps.
    if (confirmed)
        close_.ExitRequested = true;
    runCloseOperation(close_, closeSteps());
}

void MainDlg::closePanel() {
    runClose(true);
}

void MainDlg::requestClose() {
    runClose(false);
}

void MainDlg::closeEvent(QCloseEvent* event) {
    // The window system's close is refused and handed to the close operation.
    event->ignore();
    requestClose();
}

void MainDlg::keyPressEvent(QKeyEvent* event) {
    // Escape would end a dialog; the panel ends only through the close operation.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

qint64 MainDlg::windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) {
    // WM_CLOSE is answered at once, even before the first tick. The region sees every other
    // message first.
    if (message == platform::WM_CLOSE) {
        requestClose();
        return 0;
    }
    if (const auto handled = region_->windowMessage(message, wParam, lParam))
        return *handled;
    // Until the first tick sets routed_, messages are queued and answered with 0. Messages that
    // nothing handles also get 0.
    if (!routed_) {
        // Before the panel's first tick: kept until then.
        earlyMessages_.push_back({message, wParam, lParam});
        return 0;
    }
    if (const auto handled = messages_.routePanelMessage(message, wParam, lParam))
        return *handled;
    return 0;
}

void MainDlg::opened(bool shown, const QString& what) {
    // Only an opener that failed writes to the status line.
    if (!shown)
        setStatusText(unavailableDialogText(what));
}

} // namespace recorder
