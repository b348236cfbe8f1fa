/*
 * Holds the video window's settings for a graph: every setter except put_MessageDrain writes its
 * fields of VideoWindowState and then runs the callback given at construction, so the owner can
 * pass the new state on. The getters read the fields back and always return S_OK.
 */
#include "platform/media/videowindow.h"

namespace platform::media {

// Runs the change callback only when one was given, since an empty std::function is skipped, and
// reports S_OK either way.
HRESULT VideoWindow::changed() {
    if (changed_)
        changed_();
    return S_OK;
}

HRESULT VideoWindow::put_Owner(std::uintptr_t owner) {
    state_.owner = owner;
    return changed();
}
HRESULT VideoWindow::get_Owner(std::uintptr_t& owner) const {
    owner = state_.owner;
    return S_OK;
}
HRESULT VideoWindow::put_AutoShow(bool autoShow) {
    state_.autoShow = autoShow;
    return changed();
}
HRESULT VideoWindow::put_Visible(bool visible) {
    state_.visible = visible;
    return changed();
}
HRESULT VideoWindow::get_Visible(bool& visible) const {
    visible = state_.visible;
    return S_OK;
}
HRESULT VideoWindow::put_WindowStyle(long style) {
    state_.style = style;
    return changed();
}
// Sets all four placement fields before notifying once, so the callback never sees a window that
// is only partly moved.
HRESULT VideoWindow::SetWindowPosition(long left, long top, long width, long height) {
    state_.left = left;
    state_.top = top;
    state_.width = width;
    state_.height = height;
    return changed();
}
HRESULT VideoWindow::GetWindowPosition(long& left, long& top, long& width, long& height) const {
    left = state_.left;
    top = state_.top;
    width = state_.width;
    height = state_.height;
    return S_OK;
}
HRESULT VideoWindow::put_Left(long left) {
    state_.left = left;
    return changed();
}
HRESULT VideoWindow::put_Top(long top) {
    state_.top = top;
    return changed();
}
HRESULT VideoWindow::put_Width(long width) {
    state_.width = width;
    return changed();
}
HRESULT VideoWindow::put_Height(long height) {
    state_.height = height;
    return changed();
}
HRESULT VideoWindow::put_Caption(const QString& caption) {
    state_.caption = caption;
    return changed();
}
HRESULT VideoWindow::SetWindowForeground(bool focus) {
    state_.foreground = focus;
    return changed();
}
// Only records the drain; unlike the other setters it does not run the change callback.
HRESULT VideoWindow::put_MessageDrain(std::uintptr_t drain) {
    state_.messageDrain = drain;
    return S_OK;
}

} // namespace platform::media
