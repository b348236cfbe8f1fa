/*
 * Wraps the engine's view with the named navigation calls the dialog uses and turns engine events
 * into its own signals. A finished load emits both completion signals. A new-window request emits
 * NewWindow2 or NewWindow3, depending on whether it carries an address. A context-menu event emits
 * RightClick.
 */
#include "browser/webbrowser2.h"

#include <QContextMenuEvent>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

namespace browser {

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWebEngineView(parent) {
    // Both signals fire on every finish, successful or failed, because the lambda ignores the
    // result.
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        emit DownloadComplete();
        emit DocumentComplete();
    });
    // A request left unanswered here creates no window: the view's
    // createWindow() gives none.
    connect(page(), &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                const QUrl url = request.requestedUrl();
                // "about:blank" counts as having no address, so it goes out as NewWindow2 with
                // nothing to open.
                if (url.isEmpty() || url == QUrl(QStringLiteral("about:blank")))
                    emit NewWindow2();
                else
                    emit NewWindow3(url.toString());
            });
}

QString CWebBrowser2::homePage() {
    return QStringLiteral("qrc:/brisco/home.html");
}

void CWebBrowser2::GoBack() {
    back();
}

void CWebBrowser2::GoForward() {
    forward();
}

void CWebBrowser2::GoHome() {
    load(QUrl(homePage()));
}

void CWebBrowser2::Navigate(const QString& address) {
    // What a person types: "example.org" means a web address, a path a file.
    load(QUrl::fromUserInput(address));
}

void CWebBrowser2::Refresh() {
    reload();
}

void CWebBrowser2::Stop() {
    stop();
}

QString CWebBrowser2::LocationName() const {
    const QString name = title();
    return name.isEmpty() ? LocationURL() : name;
}

QString CWebBrowser2::LocationURL() const {
    return url().toString();
}

void CWebBrowser2::contextMenuEvent(QContextMenuEvent* event) {
    emit RightClick(event->globalPos());
    // The base handler is not called, so the engine's own menu never shows; accepting keeps the
    // event from reaching the parent.
    event->accept();
}

} // namespace browser
