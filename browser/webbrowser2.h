#pragma once
// The page view: the engine's view with the handful of calls and events the
// dialog uses. Every window a page asks for is refused here and reported,
// so the dialog can open its address in this view instead; a right click on
// the page is reported instead of showing the engine's own menu.

#include <QString>
#include <QWebEngineView>

namespace browser {

class CWebBrowser2 : public QWebEngineView {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // The built-in home page.
    static QString homePage();

    void GoBack();
    void GoForward();
    void GoHome();
    void Navigate(const QString& address);
    void Refresh();
    void Stop();
    QString LocationName() const; // the page's title (its address when it has none)
    QString LocationURL() const;  // empty when no page is loaded

signals:
    // A page finished loading (ok or not).
    void DownloadComplete();
    void DocumentComplete();
    // A page asked for a new window for `address` (NewWindow3); the window
    // is not created.
    void NewWindow3(const QString& address);
    // A page asked for a new window without an address; it is not created.
    void NewWindow2();
    // The right mouse button was pressed on the page, at `globalPos`.
    void RightClick(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace browser
