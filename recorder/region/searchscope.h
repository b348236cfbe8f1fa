#pragma once
// Where a GetVideo press has the motion search look. On a desktop whose
// windows the capture back-end can list (X11), the search needs a picked
// window: it looks on that window's monitor, and a browser's plug-in window
// inside it is the fallback. A Wayland desktop keeps its windows to itself,
// so there is no picked window to go by: the search looks at the whole
// screen the `Monitor` setting names instead.

#include "recorder/region/windowrules.h"

namespace platform::capture {
class CaptureBackend;
}

namespace recorder {

enum class SearchScope {
    PickedWindow,     // the picked window's rules apply
    NoWindowSelected, // the rules apply, but no window is picked: the press is refused
    WholeScreen,      // no window rules on this desktop
};

SearchScope searchScope(const platform::capture::CaptureBackend& backend, WindowHandle picked);

} // namespace recorder
