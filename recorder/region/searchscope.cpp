/*
 * Without a back-end that lists windows, the scope is the whole screen; otherwise it is the picked
 * window, or none when the handle is 0.
 */
#include "recorder/region/searchscope.h"

#include "platform/capture/capturebackend.h"

namespace recorder {

SearchScope searchScope(const platform::capture::CaptureBackend& backend, WindowHandle picked) {
    if (!backend.supports(platform::capture::CaptureFeature::WindowList))
        return SearchScope::WholeScreen;
    return picked ? SearchScope::PickedWindow : SearchScope::NoWindowSelected;
}

} // namespace recorder
