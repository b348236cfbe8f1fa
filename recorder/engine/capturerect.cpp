/*
 * In-place geometry steps on a capture rectangle: edge shift, rounding of its size, and scaling
 * between logical and device pixels.
 */
#include "recorder/engine/capturerect.h"

#include <algorithm>

namespace recorder {

void zeroShift(ScreenRect& r) {
    // Width is kept: left 0, right 640 becomes 1 to 641; a right of 0 leaves the horizontal edges
    // as they are.
    if (r.left == 0 && r.right > 0) {
        r.left = 1;
        r.right += 1;
    } else if (r.left == 0 && r.right < 0) {
        r.left = -1;
        r.right -= 1;
    }
    if (r.top == 0) {
        r.top = 1;
        r.bottom += 1;
    }
}

void roundSize(ScreenRect& r, int multiple) {
    // Integer division truncates: width 1005 with multiple 16 gives 992; multiple must not be 0.
    const int width = r.width() / multiple * multiple;
    const int height = r.height() / multiple * multiple;
    r.right = r.left + width;
    r.bottom = r.top + height;
}

void scaleToDevice(ScreenRect& r, double widthScale, double heightScale, const QRect& desktop) {
    r.left = int(r.left * widthScale);
    r.right = int(r.right * widthScale);
    r.top = int(r.top * heightScale);
    r.bottom = int(r.bottom * heightScale);
    // Only the far edges are clamped: scale 1.5 turns right 1300 into 1950, cut to 1920 on a
    // desktop at x 0 and 1920 wide.
    r.right = std::min(r.right, desktop.x() + desktop.width());
    r.bottom = std::min(r.bottom, desktop.y() + desktop.height());
}

void scaleToLogical(ScreenRect& r, double widthScale, double heightScale) {
    // A scale of 0 or less leaves that axis unchanged.
    if (widthScale > 0) {
        r.left = int(r.left / widthScale);
        r.right = int(r.right / widthScale);
    }
    if (heightScale > 0) {
        r.top = int(r.top / heightScale);
        r.bottom = int(r.bottom / heightScale);
    }
}

} // namespace recorder
