#pragma once
// The capture rectangle as a build prepares it: moved off the screen's edge,
// scaled from logical to device pixels, sized to what the encoders accept.

#include "recorder/core/formats.h"
#include "recorder/core/screenrect.h"

#include <QRect>

namespace recorder {

// A rectangle that starts at the screen's left or top edge moves one pixel
// right or down.
void zeroShift(ScreenRect& r);

// Rounds width and height down to a multiple of `multiple` (16 for the MP4
// formats 7 and 8, else 8) and puts right and bottom at left/top + size.
void roundSize(ScreenRect& r, int multiple);
inline int sizeMultipleFor(int protocol) {
    return formatDescriptor(protocol).sizeMultiple;
}

// Logical to device pixels (fractions dropped), right and bottom kept inside
// the desktop; and back.
void scaleToDevice(ScreenRect& r, double widthScale, double heightScale, const QRect& desktop);
void scaleToLogical(ScreenRect& r, double widthScale, double heightScale);

} // namespace recorder
