#pragma once
// RightDlg: the red corner marker for the lower-right corner of the video
// (picture id 1002, blinking every 425 ms).

#include "recorder/region/windows/cornermarker.h"

namespace recorder {

class RightDlg : public CornerMarker {
    Q_OBJECT
public:
    RightDlg();
};

} // namespace recorder
