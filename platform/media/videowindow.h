#pragma once
// Placement and visibility of a graph's video window: the window that the
// video renderers of the graph draw into. Values set while stopped take
// effect when the graph runs; placement changes apply at once. Main thread.

#include "platform/media/hresult.h"
#include "platform/media/interfaceset.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace platform::media {

inline constexpr long WS_CHILD = 0x40000000L;
inline constexpr long WS_VISIBLE = 0x10000000L;
inline constexpr long WS_CLIPSIBLINGS = 0x04000000L;

struct VideoWindowState {
    std::uintptr_t owner = 0; // native window the video is drawn into; 0 for its own window
    long left = 0, top = 0, width = 0, height = 0;
    bool autoShow = true; // shown when the graph runs
    bool visible = false;
    long style = 0;
    QString caption;
    std::uintptr_t messageDrain = 0;
    bool foreground = false;
};

// Answered by video renderer filters: draws as the window state says.
class VideoRendererControl : public virtual FilterInterface {
public:
    // Before the graph runs: picks the sink for the state.
    virtual void prepare(const VideoWindowState& state) = 0;
    // While it runs: applies placement.
    virtual void apply(const VideoWindowState& state) = 0;
};

class VideoWindow {
public:
    explicit VideoWindow(std::function<void()> changed) : changed_(std::move(changed)) {}

    HRESULT put_Owner(std::uintptr_t owner);
    HRESULT get_Owner(std::uintptr_t& owner) const;
    HRESULT put_AutoShow(bool autoShow);
    HRESULT put_Visible(bool visible);
    HRESULT get_Visible(bool& visible) const;
    HRESULT put_WindowStyle(long style);
    HRESULT SetWindowPosition(long left, long top, long width, long height);
    HRESULT GetWindowPosition(long& left, long& top, long& width, long& height) const;
    HRESULT put_Left(long left);
    HRESULT put_Top(long top);
    HRESULT put_Width(long width);
    HRESULT put_Height(long height);
    HRESULT put_Caption(const QString& caption);
    HRESULT SetWindowForeground(bool focus);
    HRESULT put_MessageDrain(std::uintptr_t drain);

    const VideoWindowState& state() const { return state_; }

private:
    HRESULT changed();
    VideoWindowState state_;
    std::function<void()> changed_;
};

} // namespace platform::media
