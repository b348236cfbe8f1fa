#pragma once
// What the recording engine asks of the windows that own it: where the
// panel is, the preview dialog, the owner of a codec's own dialog, the focus
// of the picked window, and the news that a running recording failed. The
// owner of an engine implements it and hands it over when the engine is
// made; every member has a do-nothing default, so an engine without windows
// (tests, the capture process, the audio test) passes the default host.
// Called on the main thread.

#include <QPoint>
#include <QString>

#include <cstdint>

namespace recorder {

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // The main panel: its top-left corner, whether it hid itself for the
    // recording, and its native window (owner of the codecs' dialogs; 0 none).
    virtual QPoint panelTopLeft() const { return {}; }
    virtual bool panelHiddenForRecording() const { return false; }
    virtual std::uintptr_t panelWindow() const { return 0; }
    // The preview dialog that shows the recorded picture; its window id, 0
    // when it cannot be made. Closed by its window.
    virtual std::uintptr_t showPreview(QPoint /*topLeft*/, int /*width*/, int /*height*/,
                                       bool /*hidden*/) {
        return 0;
    }
    virtual void closePreview(std::uintptr_t /*window*/) {}
    // The preview dialog `window` is still there (the user may have closed it).
    virtual bool previewOpen(std::uintptr_t /*window*/) const { return false; }
    // Gives the keyboard focus to a window.
    virtual void focusWindow(std::uintptr_t /*window*/) {}
    // A running recording failed (write error, lost device, element error):
    // the graph has been stopped and what was written kept. `detail` is the
    // framework's description of the error.
    virtual void recordingFailed(const QString& /*detail*/) {}
};

// The host of an engine without windows.
EngineHost& windowlessEngineHost();

} // namespace recorder
