#pragma once
// Where the toolbar's controls and the page go in the window's client area.

#include <QRect>
#include <QSize>

namespace browser {

struct ToolbarSizes {
    QSize button{27, 27}; // back, forward, home, refresh, stop
    QSize go{60, 26};     // "--> GO -->"
};

struct ToolbarLayout {
    QRect back, forward, address, home, refresh, stop, go;
    QRect page;
};

// One row one pixel from the top, as high as the stop button: back and
// forward at the left edge; GO at the right edge with stop, refresh and
// home to its left, each one pixel apart; the address box between forward
// and home, two pixels short of home. The page fills the rest below.
ToolbarLayout layoutToolbar(const QSize& client, const ToolbarSizes& sizes = {});

} // namespace browser
