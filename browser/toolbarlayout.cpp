/*
 * Computes every control rectangle from the client size alone, working inward from both edges.
 * Back and forward are placed from the left, and GO, stop, refresh and home from the right. The
 * address box gets what remains and is never narrower than zero.
 */
#include "browser/toolbarlayout.h"

#include <algorithm>

namespace browser {

ToolbarLayout layoutToolbar(const QSize& client, const ToolbarSizes& sizes) {
    constexpr int top = 1;
    const int rowHeight = sizes.button.height();
    const QSize button = sizes.button;
    ToolbarLayout l;
    l.back = QRect(QPoint(0, top), button);
    l.forward = QRect(QPoint(l.back.right() + 2, top), button);
    // Example with a 1000-pixel client and the default sizes: GO at x 940, stop at 912, refresh at
    // 884, home at 856. Forward ends at 54, so the address box starts at 56 and is 798 wide.
    l.go = QRect(QPoint(client.width() - sizes.go.width(), top), sizes.go);
    l.stop = QRect(QPoint(l.go.left() - 1 - button.width(), top), button);
    l.refresh = QRect(QPoint(l.stop.left() - 1 - button.width(), top), button);
    l.home = QRect(QPoint(l.refresh.left() - 1 - button.width(), top), button);
    const int addressLeft = l.forward.right() + 2;
    l.address = QRect(addressLeft, top, std::max(0, l.home.left() - 2 - addressLeft), rowHeight);
    // With 27-pixel buttons the page starts at y 29.
    const int pageTop = top + rowHeight + 1;
    l.page = QRect(0, pageTop, std::max(0, client.width()), std::max(0, client.height() - pageTop));
    return l;
}

} // namespace browser
