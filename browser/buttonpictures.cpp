/*
 * Renders named SVG resources into transparent pixmaps sized in logical pixels, and builds the
 * program icon from the "icon" picture at 16, 32 and 48.
 */
#include "browser/buttonpictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace browser {

QPixmap picture(const QString& name, const QSize& size) {
    QSvgRenderer renderer(QStringLiteral(":/brisco/") + name);
    if (!renderer.isValid())
        return {};
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The backing store is scaled by the ratio, so 48 at ratio 2 gives 96x96 device pixels drawn
    // in 48x48 coordinates.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int side : {16, 32, 48})
        icon.addPixmap(picture(QStringLiteral("icon"), QSize(side, side)));
    return icon;
}

} // namespace browser
