/*
 * Constructs RightDlg as a CornerMarker with fixed arguments and an object name.
 */
#include "recorder/region/windows/rightdlg.h"

namespace recorder {

RightDlg::RightDlg() : CornerMarker(1002, "MARKER_RED", 425) {
    setObjectName(QStringLiteral("RightDlg"));
}

} // namespace recorder
