/*
 * Reports monitors from Qt's screen list; without a QGuiApplication the count is 1 and the list
 * empty.
 */
#include "platform/desktop/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

int monitorCount() {
    if (!qGuiApp)
        return 1;
    const int n = static_cast<int>(QGuiApplication::screens().size());
    return n > 0 ? n : 1;
}

QVector<QRect> monitorRects() {
    QVector<QRect> rects;
    if (!qGuiApp)
        return rects;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        rects.append(primary->geometry());
    // The primary is skipped here, having been added first, so it appears once.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            rects.append(screen->geometry());
    return rects;
}

} // namespace platform
