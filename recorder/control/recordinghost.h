#pragma once
// What the recording control asks of the panel and the desktop: the status
// line and status window, the panel's buttons, place and timer, the markers,
// the dialogs a recording opens, the screen facts, the windows and the
// pointer of the desktop, the preview window, and keeping the recorder's
// own windows out of the picture. The panel implements it and hands it to
// the control when the control is made. Every member has a neutral default
// (nothing shown, nothing found), which is what a control without a panel
// gets. Main thread only.

#include "recorder/engine/recordingrequest.h"
#include "recorder/region/watchedwindow.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

namespace recorder {

class RecordingHost {
public:
    virtual ~RecordingHost() = default;

    // The panel's status line and the status window.
    virtual void setStatusText(const QString& /*text*/) {}
    virtual void setStatusWindowText(const QString& /*text*/) {}
    virtual void removeStatusWindow() {}
    // The panel's timer 1 (the once-a-second supervision).
    virtual void stopTimer1() {}
    virtual void restartTimer1() {}
    // The panel's buttons, title, place and visibility.
    virtual void setRecordButton(bool /*pressed*/) {}
    virtual void setPauseButton(bool /*paused*/) {}
    virtual void setPanelTitle(const QString& /*title*/) {}
    virtual void restorePanel() {}
    virtual void hidePanel() {}
    virtual void minimizePanel() {}
    virtual int panelLeft() const { return 0; } // the panel's left edge on screen
    // The manual region markers.
    virtual void showMarkers(bool /*shown*/) {}
    virtual void closeMarkerWindow() {}
    // Dialogs a recording opens; false when the program has no such dialog.
    virtual bool openSettingsDialog() { return false; }
    virtual bool openRecordingsListForDvd() { return false; } // with its automatic DVD start
    virtual void showBackgroundModeHint() {}                  // not waited for
    virtual void openHideModeDialog() {}                      // not waited for
    // The "continue recording" question: true for "Start Recording", false
    // for "Setup".
    virtual bool askContinueRecording() { return true; }
    virtual void playSound(const QString& /*file*/) {}
    // The screen facts of the capture region for the next build.
    virtual ScreenFacts screenFacts() const { return {}; }
    // The desktop: the title of the window at a point, of the active window;
    // closing a top-level window by its title; whether one is shown.
    virtual QString windowTitleAt(QPoint /*at*/) const { return {}; }
    virtual QString activeWindowTitle() const { return {}; }
    virtual bool closeWindowTitled(const QString& /*title*/) { return false; }
    // Without a desktop to ask, a window is taken as shown.
    virtual bool windowShown(const QString& /*title*/) const { return true; }
    // The pointer: moved to a screen point, or nudged by a relative move.
    virtual void movePointer(QPoint /*to*/) {}
    virtual void nudgePointer(int /*dx*/, int /*dy*/) {}
    // The window watch: started (a running watch goes on), its last look at
    // the picked window, and restoring a minimised window.
    virtual void startWindowWatch() {}
    virtual WatchedWindow watchedWindow() { return {}; }
    virtual void restoreWindow(std::uintptr_t /*window*/) {}
    // The preview window of the recording: shown or hidden, and whether it shows.
    virtual void setPreviewShown(bool /*shown*/) {}
    virtual bool previewShown() const { return false; }
    // The recorder's own windows out of the rectangle about to be recorded
    // (and, with `SetTopWindow`, the picked window kept above the others):
    // `ready` runs from the event loop once the rectangle is clear, at once
    // without windows in the way. Everything goes back as it was once the
    // recording has stopped.
    virtual void clearRecordingView(std::function<void()> ready) { ready(); }
    virtual void restoreRecordingView() {}
    // Ends the program after a failure it cannot go on from (its message
    // has been shown).
    virtual void closeProgram() {}
};

} // namespace recorder
