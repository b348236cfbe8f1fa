/*
 * Builds and drives the browser's single window. The constructor creates the controls and menus,
 * then OnInitDialog reads the settings, opens the first page and starts a timer whose tick
 * restores the saved window place once the frame is known. Toolbar actions call the page view, and
 * its completion signals update the title and, after a button navigation, the address box. The
 * links file fills the address list; OnOK appends to it and delete mode prunes it. The settings
 * file is written by "open current page at startup" and on closing.
 */
#include "browser/webbrowsertestdlg.h"

#include "browser/aboutdlg.h"
#include "browser/buttonpictures.h"
#include "browser/savedlinks.h"
#include "browser/toolbarlayout.h"
#include "browser/webbrowser2.h"
#include "platform/core/messagebox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QWindow>

namespace browser {
namespace {

constexpr char kTitleSuffix[] = " - Brisco";
// These sizes are read back from stop_ and go_ in resizeEvent and passed to layoutToolbar.
const QSize kButtonSize(27, 27);
const QSize kGoSize(60, 26);
// With a one-second timer, the place is restored on the fifth tick at the latest: ticks one to
// four raise placementWaits_ to 4 and return.
constexpr int kMaxPlacementWaits = 4; // extra ticks waiting for the window's frame

} // namespace

CWebBrowserTestDlg::CWebBrowserTestDlg(const Parameters& parameters, const BrowserFiles& files,
                                       QWidget* parent)
    : QDialog(parent), parameters_(parameters), files_(files) {
    // Qt::Window with these hints gives the dialog minimize and maximize buttons besides close.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Brisco"));
    createControls();
    createMenus();
    // The starting size; a usable saved place replaces it when the timer restores it.
    resize(1000, 720);
    // Runs last because it uses browser_ and address_, which createControls made.
    OnInitDialog();
}

CWebBrowserTestDlg::~CWebBrowserTestDlg() = default;

void CWebBrowserTestDlg::createControls() {
    // Object names carry the control numbers. With autoDefault off, no button becomes the one
    // Enter presses in the dialog. Pictures are drawn 6 pixels smaller than the button, 21 by 21
    // for 27.
    const auto button = [this](int id, const QString& picture, const QSize& size) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        // Clicking a button does not take focus from the address box or the page.
        b->setFocusPolicy(Qt::TabFocus);
        if (!picture.isEmpty()) {
            b->setIcon(QIcon(browser::picture(picture, size - QSize(6, 6))));
            b->setIconSize(size - QSize(6, 6));
        }
        b->resize(size);
        return b;
    };
    back_ = button(IDC_BACK, QStringLiteral("back_small"), kButtonSize);
    back_->setToolTip(QStringLiteral("Back"));
    forward_ = button(IDC_FORWARD, QStringLiteral("forward_small"), kButtonSize);
    forward_->setToolTip(QStringLiteral("Forward"));
    home_ = button(IDC_HOME, QStringLiteral("home_small"), kButtonSize);
    home_->setToolTip(QStringLiteral("Home"));
    refresh_ = button(IDC_REFRESH, QStringLiteral("reload_small"), kButtonSize);
    refresh_->setToolTip(QStringLiteral("Refresh"));
    stop_ = button(IDC_STOP, QStringLiteral("stop_small"), kButtonSize);
    stop_->setToolTip(QStringLiteral("Stop"));
    // GO gets no picture; the empty name skips the icon.
    go_ = button(IDC_GO, QString(), kGoSize);
    go_->setText(QStringLiteral("--> GO -->"));
    // The caption must fit the fixed 60 pixels whatever the desktop's font.
    QFont goFont = go_->font();
    goFont.setPixelSize(11);
    go_->setFont(goFont);
    go_->setStyleSheet(QStringLiteral("padding: 0px;"));

    address_ = new QComboBox(this);
    address_->setObjectName(QString::number(IDC_ADDRESS));
    address_->setEditable(true);
    // Typed text never enters the list by itself; only OnOK adds a link, and only after saveLink
    // reports it new.
    address_->setInsertPolicy(QComboBox::NoInsert);
    // Enter opens the typed address (OnOK); it must not also count as a
    // choice from the list when the text equals a saved link.
    address_->setDuplicatesEnabled(true);
    // Typing stops at the same limit OnOK and the links file cut to.
    address_->lineEdit()->setMaxLength(kMaxAddressChars);
    // The list opens with the down arrow instead of the arrows stepping
    // through the links (each step would open one).
    address_->lineEdit()->installEventFilter(this);
    // The box itself is filtered for wheel events (see eventFilter).
    address_->installEventFilter(this);

    browser_ = new CWebBrowser2(this);
    browser_->setObjectName(QString::number(IDC_EXPLORER));

    // Navigating buttons go through navigateFromButton so the box shows where they led once the
    // page loads. Stop does not navigate and is wired straight to the view.
    connect(back_, &QPushButton::clicked, this,
            [this] { navigateFromButton(&CWebBrowser2::GoBack); });
    connect(forward_, &QPushButton::clicked, this,
            [this] { navigateFromButton(&CWebBrowser2::GoForward); });
    connect(home_, &QPushButton::clicked, this,
            [this] { navigateFromButton(&CWebBrowser2::GoHome); });
    connect(refresh_, &QPushButton::clicked, this,
            [this] { navigateFromButton(&CWebBrowser2::Refresh); });
    connect(stop_, &QPushButton::clicked, browser_, &CWebBrowser2::Stop);
    connect(go_, &QPushButton::clicked, this, &CWebBrowserTestDlg::OnOK);
    connect(address_->lineEdit(), &QLineEdit::returnPressed, this, &CWebBrowserTestDlg::OnOK);
    // activated fires on a user's choice, not when fillAddressList changes the items, so refilling
    // never opens a link.
    connect(address_, &QComboBox::activated, this, &CWebBrowserTestDlg::OnSelChange);

    connect(browser_, &CWebBrowser2::DownloadComplete, this, &CWebBrowserTestDlg::updateTitle);
    // A title may arrive after the load ends or change later, so both signals update it.
    connect(browser_, &CWebBrowser2::titleChanged, this, &CWebBrowserTestDlg::updateTitle);
    connect(browser_, &CWebBrowser2::DocumentComplete, this,
            &CWebBrowserTestDlg::OnDocumentComplete);
    // A page's new window opens in this same view. NewWindow2 is not connected, so requests
    // without an address are dropped.
    connect(browser_, &CWebBrowser2::NewWindow3, browser_, &CWebBrowser2::Navigate);
    connect(browser_, &CWebBrowser2::RightClick, this,
            [this](const QPoint& at) { rightClickMenu_->popup(at); });
}

void CWebBrowserTestDlg::createMenus() {
    menuBar_ = new QMenuBar(this);
    QMenu* options = menuBar_->addMenu(QStringLiteral("Options"));
    QAction* del = options->addAction(QStringLiteral("Delete saved links"));
    del->setData(int(ID_DELETE_SAVED_LINKS));
    connect(del, &QAction::triggered, this, &CWebBrowserTestDlg::OnDeleteSavedLinks);
    QAction* open = options->addAction(QStringLiteral("Open current page at startup"));
    open->setData(int(ID_OPEN_CURRENT_AT_STARTUP));
    connect(open, &QAction::triggered, this, &CWebBrowserTestDlg::OnOpenCurrentPageAtStartup);
    QAction* exit = options->addAction(QStringLiteral("Exit"));
    exit->setData(int(ID_EXIT));
    connect(exit, &QAction::triggered, this, &CWebBrowserTestDlg::OnCancel);
    // The window manager's menu cannot take items from a program, so the
    // about item sits at the end of the menu bar.
    menuBar_->addSeparator();
    QAction* about = menuBar_->addAction(QStringLiteral("&Orv Browser"));
    about->setData(int(IDM_ABOUTBOX));
    connect(about, &QAction::triggered, this, &CWebBrowserTestDlg::OnAbout);

    rightClickMenu_ = new QMenu(QStringLiteral("IE Right Click"), this);
    rightClickMenu_->addAction(QStringLiteral("Brisco"))->setData(int(ID_RIGHT_CLICK_BRISCO));
}

void CWebBrowserTestDlg::OnInitDialog() {
    setWindowIcon(programIcon());
    // Read before the first page is chosen, because the opening page comes from the settings.
    readSettings(files_.settingsPath, settings_);

    const QString first = firstPage(parameters_, settings_.OpeningPage);
    // Empty means neither a program's address nor a stored opening page, so the built-in home page
    // opens.
    if (first.isEmpty())
        browser_->GoHome();
    else
        browser_->Navigate(first);

    // Ticks once a second until timerEvent stops it and restores the place.
    timer1_.start(1000, this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    address_->setFont(font);
    fillAddressList();
}

void CWebBrowserTestDlg::fillAddressList() {
    const QString typed = address_->currentText();
    // clear() also empties the edit text, so the typed text is put back. Index -1 keeps the first
    // link from showing in its place.
    address_->clear();
    address_->addItems(loadSavedLinks(files_.linksPath));
    address_->setCurrentIndex(-1);
    address_->setEditText(typed);
}

void CWebBrowserTestDlg::navigateFromButton(void (CWebBrowser2::*call)()) {
    // Set before the call so the coming DocumentComplete copies the new address into the box.
    navigating_ = true;
    (browser_->*call)();
}

void CWebBrowserTestDlg::OnOK() {
    const QString text = address_->currentText().left(kMaxAddressChars);
    // Text without a dot is neither opened nor saved, matching the rule that only lines holding a
    // dot are links.
    if (text.isEmpty() || !text.contains(u'.'))
        return;
    browser_->Navigate(text);
    // Known and NotSaved leave the list unchanged; only a new line adds an item, so list and file
    // stay in step without a reload.
    if (saveLink(files_.linksPath, text) == LinkSave::Added)
        address_->addItem(text);
}

void CWebBrowserTestDlg::OnSelChange(int index) {
    if (index < 0 || index >= address_->count())
        return;
    const QString chosen = address_->itemText(index);
    // Delete mode lasts for one choice. It is cleared before the question, so answering "No" also
    // ends it.
    if (DeleteMode) {
        DeleteMode = false;
        if (platform::messageBox(QStringLiteral("Delete this link"), platform::MB_YESNO) !=
            platform::IDYES)
            return;
        // The result is not checked. The list is rebuilt from the file, so it shows what the file
        // now holds. The list reopens with delete mode off, so a further choice opens a link.
        deleteLink(files_.linksPath, chosen);
        address_->setEditText(QString());
        fillAddressList();
        address_->showPopup();
        return;
    }
    browser_->Navigate(chosen);
}

void CWebBrowserTestDlg::OnDeleteSavedLinks() {
    DeleteMode = true;
    // The flag stays set until a choice is made, even if the list closes without one.
    address_->showPopup();
}

void CWebBrowserTestDlg::OnOpenCurrentPageAtStartup() {
    const QString current = browser_->LocationURL().left(kMaxAddressChars);
    address_->setEditText(current);
    // With no address yet, the page is reloaded and nothing is stored.
    if (current.isEmpty()) {
        platform::messageBox(QStringLiteral(
            "The current page address could not be detected. Click OK to refresh the page."));
        browser_->Refresh();
        return;
    }
    if (platform::messageBox(
            QStringLiteral("Would you like to setup %1 as your opening page?").arg(current),
            platform::MB_YESNO) != platform::IDYES)
        return;
    settings_.OpeningPage = current;
    saveSettings(files_.settingsPath, settings_);
}

void CWebBrowserTestDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CWebBrowserTestDlg::OnDocumentComplete() {
    // Only a button navigation updates the box; for a typed or chosen link the box already holds
    // the text.
    if (navigating_) {
        navigating_ = false;
        address_->setEditText(browser_->LocationURL());
    }
    updateTitle();
}

void CWebBrowserTestDlg::updateTitle() {
    const QString name = browser_->LocationName();
    // An empty name keeps the previous title.
    if (!name.isEmpty())
        setWindowTitle(name + QLatin1String(kTitleSuffix));
}

void CWebBrowserTestDlg::OnCancel() {
    // Stopped first so a late tick cannot move the window while it closes.
    timer1_.stop();
    settings_.WindowPlacement = placementOnClose(windowRect(), isMinimized());
    saveSettings(files_.settingsPath, settings_);
    done(0);
}

void CWebBrowserTestDlg::reject() {
    // The close box and Escape reach reject, so every way out stores the place.
    OnCancel();
}

void CWebBrowserTestDlg::restorePlacement() {
    const QRect place = placementRect(settings_.WindowPlacement);
    // A place that placementUsable rejects leaves the window where it is.
    if (!placementUsable(place))
        return;
    // The stored rectangle is the whole window, frame included.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Example: a stored 100,100 800x600 with margins 4, 30, 4, 4 gives a client area at 104,130
    // sized 792x566.
    QRect client = place.marginsRemoved(frame);
    // Never smaller than 1x1, even when the frame exceeds the stored rectangle.
    client.setSize(client.size().expandedTo(QSize(1, 1)));
    setGeometry(client);
}

QRect CWebBrowserTestDlg::windowRect() const {
    const QWindow* window = windowHandle();
    // Falls back to the widget's own frame geometry before a native window exists.
    return window ? window->frameGeometry() : frameGeometry();
}

void CWebBrowserTestDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer1_.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    // The stored rectangle includes the window manager's frame, which is
    // known only once the window is on screen; a slow start of the page
    // engine can bring the first tick before that. Wait a few more ticks.
    const QWindow* window = windowHandle();
    // frameMargins stays null until the window manager frames the window, so an exposed window
    // without a frame keeps waiting.
    const bool framed = window && window->isExposed() && !window->frameMargins().isNull();
    if (!framed && ++placementWaits_ <= kMaxPlacementWaits)
        return;
    // Reached either once the frame is known or after kMaxPlacementWaits waiting ticks, when the
    // place is restored with whatever frame exists.
    timer1_.stop();
    restorePlacement();
}

void CWebBrowserTestDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The toolbar is laid out in a client area shortened by the menu bar's height, and every
    // rectangle is then shifted down by that height.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    const ToolbarLayout l =
        layoutToolbar(QSize(width(), height() - menuHeight), {stop_->size(), go_->size()});
    const QPoint below(0, menuHeight);
    back_->setGeometry(l.back.translated(below));
    forward_->setGeometry(l.forward.translated(below));
    address_->setGeometry(l.address.translated(below));
    home_->setGeometry(l.home.translated(below));
    refresh_->setGeometry(l.refresh.translated(below));
    stop_->setGeometry(l.stop.translated(below));
    go_->setGeometry(l.go.translated(below));
    browser_->setGeometry(l.page.translated(below));
    update();
}

bool CWebBrowserTestDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == address_->lineEdit()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only bare arrows are caught; with other modifiers the keys reach the box. Up is
        // swallowed so it cannot step to the previous link and open it.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Down) {
                address_->showPopup();
                return true;
            }
            if (key->key() == Qt::Key_Up)
                return true;
        }
    }
    if (event->type() == QEvent::Wheel && watched == address_)
        return true; // turning the wheel over the box must not open links
    // Every other event goes on to the box and its line edit as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace browser
