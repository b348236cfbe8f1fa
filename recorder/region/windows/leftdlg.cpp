/*
 * Sets up the blue upper-left marker with its picture id and blink interval.
 */
#include "recorder/region/windows/leftdlg.h"

namespace recorder {

LeftDlg::LeftDlg() : CornerMarker(1001, "MARKER_BLUE", 375) {
    setObjectName(QStringLiteral("LeftDlg"));
}

} // namespace recorder
