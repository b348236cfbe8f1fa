#pragma once
// What the recording engine asks of the parts that own windows and of the
// audio set-up; each is installed by the engine's owner and may be left
// empty (then the engine does without). Called on the main thread.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

namespace recorder {

struct EngineHooks {
    // The audio source search; true when a source was found and stored.
    std::function<bool()> searchAudioSource;
    // Shows the details dialog with `text` without waiting for it.
    std::function<void(const QString& text)> showDetails;
    // The main panel: where it is, whether it hid itself for the recording,
    // minimising it, redrawing it.
    std::function<QPoint()> panelTopLeft;
    // The main panel's native window (owner of the codecs' dialogs); 0 none.
    std::function<std::uintptr_t()> panelWindow;
    std::function<bool()> panelHiddenForRecording;
    std::function<void()> minimizePanel;
    std::function<void()> redrawPanel;
    // The preview dialog that shows the recorded picture; returns its window
    // id (0 when it cannot be made).
    std::function<std::uintptr_t(QPoint topLeft, int width, int height, bool hidden)> showPreview;
    // Closes the preview dialog whose window is `window`.
    std::function<void(std::uintptr_t window)> closePreview;
    // Sets the text of the recording status window, when there is one.
    std::function<void(const QString&)> setStatusWindowText;
    // Gives the keyboard focus to a window.
    std::function<void(std::uintptr_t window)> focusWindow;
    // A running recording failed (write error, lost device, element error):
    // the graph has been stopped and what was written kept. `detail` is the
    // framework's description of the error.
    std::function<void(const QString& detail)> recordingFailed;
    // The recording runs: the program that keeps the sound output awake
    // while the automatic audio set-up records is started.
    std::function<void()> startSilenceProgram;
};

} // namespace recorder
