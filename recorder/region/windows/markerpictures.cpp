/*
 * Draws each marker picture at run time as a square filled with its colour and outlined in black.
 */
#include "recorder/region/windows/markerpictures.h"

#include "recorder/region/markgeometry.h"

#include <QPainter>

#include <cstring>

namespace recorder {

QPixmap markerPicture(const char* name) {
    constexpr int S = kCornerMarkerSize;
    QPixmap picture(S, S);
    QColor fill;
    // Names are compared by content, so any pointer to equal text works. An unknown name returns a
    // null pixmap before anything is drawn.
    if (std::strcmp(name, "MARKER_BLUE") == 0)
        fill = QColor(0, 64, 255);
    else if (std::strcmp(name, "MARKER_RED") == 0)
        fill = QColor(255, 0, 0);
    else if (std::strcmp(name, "BLANK") == 0)
        fill = QColor(255, 255, 255);
    else
        return {};
    picture.fill(fill);
    QPainter painter(&picture);
    painter.setPen(QColor(0, 0, 0));
    // With S at 14 and a one-pixel pen, the outline runs over pixels 0 to 13 and stays inside the
    // square.
    painter.drawRect(0, 0, S - 1, S - 1);
    return picture;
}

} // namespace recorder
