/*
 * Renders a fixed set of named vector pictures from the program's built-in resources into pixmaps
 * once, at 1x or 2x, and keeps them by name. load picks the scale from the device-pixel ratio,
 * renders each name through render and stores those that succeed. picture then looks a name up,
 * giving a null pixmap for a name that failed or was never loaded.
 */
#include "recorder/panel/panelskin.h"

#include <QPainter>
#include <QSvgRenderer>

namespace recorder {
namespace {

// Maps a picture name to its resource path, e.g. "BASE" becomes ":/skin/BASE.svg"; every helper
// below goes through it.
QString sourcePath(const QString& name) {
    return QStringLiteral(":/skin/%1.svg").arg(name);
}

} // namespace

QStringList PanelSkin::names() {
    return {QStringLiteral("BASE"),         QStringLiteral("BNCLICKED"),
            QStringLiteral("BUTTON"),       QStringLiteral("BUTTONBLUE"),
            QStringLiteral("MINIMIZE"),     QStringLiteral("MINIMIZE_ON"),
            QStringLiteral("EXIT"),         QStringLiteral("EXIT_ON"),
            QStringLiteral("GET_WINDOW"),   QStringLiteral("GET_WINDOW_ON"),
            QStringLiteral("SHOW_MARKERS"), QStringLiteral("SHOW_MARKERS_ON"),
            QStringLiteral("HOME"),         QStringLiteral("RECORD"),
            QStringLiteral("RECORD_ON"),    QStringLiteral("STOP"),
            QStringLiteral("STOP_ON"),      QStringLiteral("PAUSE"),
            QStringLiteral("PAUSE_ON"),     QStringLiteral("PLAY"),
            QStringLiteral("PLAY1_ON"),     QStringLiteral("RESTART"),
            QStringLiteral("SETTINGS"),     QStringLiteral("SETTINGS_ON"),
            QStringLiteral("HELP"),         QStringLiteral("HELP_ON"),
            QStringLiteral("VIEW"),         QStringLiteral("VIEW_ON"),
            QStringLiteral("VOL_HORIZ"),    QStringLiteral("VOL_SLIDER"),
            QStringLiteral("BTN"),          QStringLiteral("BROWSER"),
            QStringLiteral("STILL"),        QStringLiteral("STILL_ON"),
            QStringLiteral("SHOW")};
}

QSize PanelSkin::pictureSize(const QString& name) {
    QSvgRenderer renderer(sourcePath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QImage PanelSkin::render(const QString& name, int scale) {
    QSvgRenderer renderer(sourcePath(name));
    if (!renderer.isValid())
        return {};
    // The image is the source's own size times the scale, e.g. a 40x20 source at scale 2 gives
    // 80x40, and the renderer draws to fill the painter's target.
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

int PanelSkin::scaleFor(qreal devicePixelRatio) {
    // Any ratio above 1, such as 1.25 or 1.5, gets 2; ratios at or below 1 get 1, and there is no
    // 3x.
    return devicePixelRatio > 1.0 ? 2 : 1;
}

bool PanelSkin::load(qreal devicePixelRatio) {
    scale_ = scaleFor(devicePixelRatio);
    // Clearing first drops the pictures of an earlier load, so a name that fails now is absent
    // rather than left at its old scale.
    pictures_.clear();
    bool complete = true;
    for (const QString& name : names()) {
        QImage image = render(name, scale_);
        if (image.isNull()) {
            complete = false;
            continue;
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        // With its ratio set to the scale, a 2x pixmap reports its size in panel pixels and is
        // drawn at its 1x size.
        pixmap.setDevicePixelRatio(scale_);
        pictures_.insert(name, pixmap);
    }
    return complete;
}

} // namespace recorder
