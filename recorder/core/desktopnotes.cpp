/*
 * Keeps the run's notes on what the desktop cannot do. sayOnce records each DesktopLack once in a
 * set, appends the text to the note list, traces it and passes it to the Show callback, or flags
 * it unshown when no callback is set. setShow then replays the newest note to the new callback,
 * and desktopNotes() returns the single function-local instance.
 */
#include "recorder/core/desktopnotes.h"

#include "recorder/core/trace.h"

namespace recorder {

namespace {

// How trace lines name what each note is about.
QString traceSubject(DesktopLack lack) {
    switch (lack) {
    case DesktopLack::HotKeys:
        return QStringLiteral("Hot keys");
    case DesktopLack::PickedWindow:
        return QStringLiteral("GetVideo");
    case DesktopLack::ThemeSwitch:
        return QStringLiteral("Theme switcher");
    }
    return {};
}

} // namespace

QString hotKeysNote(bool refused) {
    const QString what = refused ? QStringLiteral("The desktop did not allow the hot keys Ctrl+F12 "
                                                  "and Ctrl+F11.")
                                 : QStringLiteral("Hot keys Ctrl+F12 and Ctrl+F11 are not "
                                                  "available on this desktop.");
    return what + QStringLiteral(" Use the panel's buttons, or send the panel the "
                                 "WM_RECORD_STOP_STR message, to start and stop recordings.");
}

QString pickedWindowNote() {
    return QStringLiteral("The picked-window rules are not available on this desktop. GetVideo "
                          "searches the whole screen for motion video.");
}

QString themeSwitchNote() {
    return QStringLiteral("The theme switcher has nothing to switch on this desktop. Recording "
                          "goes on with the desktop as it is.");
}

bool DesktopNotes::sayOnce(DesktopLack lack, const QString& text) {
    // insert yields false for a lack already in the set, so a repeat adds nothing, even with a
    // different text.
    if (!said_.insert(lack).second)
        return false;
    notes_ << text;
    DebugTrace(QStringLiteral("%1: %2").arg(traceSubject(lack), text));
    if (show_)
        show_(text, notes_);
    else
        unshown_ = true;
    return true;
}

void DesktopNotes::setShow(Show show) {
    show_ = std::move(show);
    // Only the newest note goes out as `latest`; earlier unshown notes arrive only in `all`.
    if (show_ && unshown_) {
        unshown_ = false;
        show_(notes_.last(), notes_);
    }
}

void DesktopNotes::reset() {
    said_.clear();
    notes_.clear();
    unshown_ = false;
}

DesktopNotes& desktopNotes() {
    static DesktopNotes notes;
    return notes;
}

} // namespace recorder
