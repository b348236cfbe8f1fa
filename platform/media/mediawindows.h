#pragma once
// The windows the media layer shows are made by the program's widgets layer
// (platform/mediaui), which installs itself at start-up; this layer stays
// free of widgets. Without it a renderer with no owner window draws nowhere
// and a property editor cannot be shown. Main thread.

#include "platform/media/gstref.h"
#include "platform/media/hresult.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::media {

// A plain native top-level window a video sink draws into.
class NativeVideoWindow {
public:
    virtual ~NativeVideoWindow() = default;
    virtual std::uintptr_t winId() = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setGeometry(int left, int top, int width, int height) = 0;
    virtual void setShown(bool shown) = 0;
};

struct MediaWindows {
    // Makes a renderer's own window.
    std::function<std::unique_ptr<NativeVideoWindow>()> makeVideoWindow;
    // Edits an element's properties in a modal dialog owned by `owner`;
    // S_OK when accepted (changes applied), S_FALSE when cancelled.
    std::function<HRESULT(std::uintptr_t owner, int x, int y, const QString& caption,
                          GstElement* element)>
        editProperties;
};

void setMediaWindows(MediaWindows windows);
const MediaWindows& mediaWindows();

} // namespace platform::media
