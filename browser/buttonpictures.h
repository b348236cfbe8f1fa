#pragma once
// The browser's pictures ("back_small", "forward_small", "home_small",
// "reload_small", "stop_small" and the program's "icon"), drawn from the SVG
// files built into the program.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace browser {

// The picture `name` at `size` (device-independent pixels, sharp on scaled
// screens); a null pixmap when there is no such picture.
QPixmap picture(const QString& name, const QSize& size);

// The program's icon in the usual sizes.
QIcon programIcon();

} // namespace browser
