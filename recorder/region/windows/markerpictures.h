#pragma once
// The small pictures of the markers, drawn at run time: "MARKER_BLUE",
// "MARKER_RED" and "BLANK" (14 x 14). Unknown names give a null picture.

#include <QPixmap>

namespace recorder {

QPixmap markerPicture(const char* name);

} // namespace recorder
