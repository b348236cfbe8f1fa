#pragma once
// The browser's one window: the toolbar (back, forward, the address box with
// the saved links, home, refresh, stop, GO), the page, the "Options" menu and
// the about item. It keeps the opening page and its place in the settings
// file and the opened addresses in the links file.

#include "browser/browsersettings.h"
#include "browser/datafolder.h"
#include "browser/parameters.h"

#include <QBasicTimer>
#include <QDialog>

class QComboBox;
class QMenu;
class QMenuBar;
class QPushButton;

namespace browser {

class CWebBrowser2;

class CWebBrowserTestDlg : public QDialog {
    Q_OBJECT
public:
    // Control and command numbers of the window.
    enum : int {
        IDC_BACK = 1003,
        IDC_FORWARD = 1007,
        IDC_ADDRESS = 1009,
        IDC_HOME = 1008,
        IDC_REFRESH = 1006,
        IDC_STOP = 1004,
        IDC_GO = 1005,
        IDC_EXPLORER = 1000,
        ID_DELETE_SAVED_LINKS = 32783,
        ID_OPEN_CURRENT_AT_STARTUP = 32781,
        ID_EXIT = 32778,
        ID_RIGHT_CLICK_BRISCO = 32771,
        IDM_ABOUTBOX = 16,
    };

    CWebBrowserTestDlg(const Parameters& parameters, const BrowserFiles& files,
                       QWidget* parent = nullptr);
    ~CWebBrowserTestDlg() override;

    CWebBrowser2* browser() const { return browser_; }
    QComboBox* addressBox() const { return address_; }
    QMenu* rightClickMenu() const { return rightClickMenu_; }
    const BrowserSettings& settings() const { return settings_; }
    bool deleteMode() const { return DeleteMode; }

    // GO and Enter: opens the address in the box and saves it.
    void OnOK();
    // Close box, Escape and "Exit": stores the window's place and ends.
    void OnCancel();
    // A link chosen in the address list: opened, or deleted in delete mode.
    void OnSelChange(int index);
    void OnDeleteSavedLinks();
    void OnOpenCurrentPageAtStartup();
    void OnAbout();

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void createControls();
    void createMenus();
    void fillAddressList();
    void navigateFromButton(void (CWebBrowser2::*call)());
    void OnDocumentComplete();
    void updateTitle();
    void restorePlacement();
    // The window on screen, frame included.
    QRect windowRect() const;

    Parameters parameters_;
    BrowserFiles files_;
    BrowserSettings settings_;
    bool DeleteMode = false;  // the next choice in the address list deletes it
    bool navigating_ = false; // back, forward, home or refresh: show the address when loaded
    QBasicTimer timer1_;      // one tick, one second after start: restore the place
    int placementWaits_ = 0;  // ticks spent waiting for the window's frame

    QMenuBar* menuBar_ = nullptr;
    QMenu* rightClickMenu_ = nullptr; // "IE Right Click"
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QComboBox* address_ = nullptr;
    QPushButton* home_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* go_ = nullptr;
    CWebBrowser2* browser_ = nullptr;
};

} // namespace browser
