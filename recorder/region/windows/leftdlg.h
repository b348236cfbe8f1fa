#pragma once
// LeftDlg: the blue corner marker for the upper-left corner of the video
// (picture id 1001, blinking every 375 ms).

#include "recorder/region/windows/cornermarker.h"

namespace recorder {

class LeftDlg : public CornerMarker {
    Q_OBJECT
public:
    LeftDlg();
};

} // namespace recorder
