#pragma once
// The capture rectangle as a build prepares it: moved off the screen's edge,
// scaled from logical to device pixels, sized to what the encoders accept.

#include "recorder/core/formats.h"

#include <QRect>

namespace recorder {

// Left, top, right, bottom in desktop pixels, as the settings keep them.
struct CaptureRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right > left ? right - left : left - right; }
    int height() const { return bottom > top ? bottom - top : top - bottom; }
    friend bool operator==(const CaptureRect&, const CaptureRect&) = default;
};

// A rectangle that starts at the screen's left or top edge moves one pixel
// right or down.
void zeroShift(CaptureRect& r);

// Rounds width and height down to a multiple of `multiple` (16 for the MP4
// formats 7 and 8, else 8) and puts right and bottom at left/top + size.
void roundSize(CaptureRect& r, int multiple);
inline int sizeMultipleFor(int protocol) {
    return formatDescriptor(protocol).sizeMultiple;
}

// Logical to device pixels (fractions dropped), right and bottom kept inside
// the desktop; and back.
void scaleToDevice(CaptureRect& r, double widthScale, double heightScale, const QRect& desktop);
void scaleToLogical(CaptureRect& r, double widthScale, double heightScale);

} // namespace recorder
