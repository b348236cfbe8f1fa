#pragma once
// What the program would do that this desktop has no way to: global hot
// keys, the picked-window rules of the video search, the theme switcher.
// Each is said once per run, as a trace line and as a note where the panel
// shows notes (its status line and the hints window), never in a box that
// waits for the user: a scheduled recording goes on unattended. The program
// then goes on without it. UI thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

namespace recorder {

enum class DesktopLack {
    HotKeys,      // Ctrl+F12 and Ctrl+F11 do not reach the program
    PickedWindow, // GetVideo cannot limit its search to the picked window
    ThemeSwitch,  // the theme switcher has nothing to switch
};

// The notes, in the words of the program's other messages.
// `refused`: the desktop offers hot keys but did not allow these.
QString hotKeysNote(bool refused);
QString pickedWindowNote();
QString themeSwitchNote();

class DesktopNotes {
public:
    // Shows notes: `latest` the one just said, `all` every one said in this
    // run, oldest first.
    using Show = std::function<void(const QString& latest, const QStringList& all)>;

    // Says `text` about `lack` unless something was said about it in this
    // run: false then, and nothing happens. A note said while no one shows
    // notes is shown by the next setShow().
    bool sayOnce(DesktopLack lack, const QString& text);
    bool said(DesktopLack lack) const { return said_.count(lack) != 0; }
    // Every note said in this run, oldest first.
    const QStringList& notes() const { return notes_; }

    // Who shows the notes from now on (empty: no one).
    void setShow(Show show);
    // Forgets everything said (a new run; tests).
    void reset();

private:
    std::set<DesktopLack> said_;
    QStringList notes_;
    bool unshown_ = false; // said while no one showed notes
    Show show_;
};

// The notes of this run.
DesktopNotes& desktopNotes();

} // namespace recorder
