#pragma once
// Connects the message handlers to the recorder's two windows: the frame
// "Pellora Video" and the panel "Tarvo". UI thread only.

namespace recorder {

class MainWindow;

// Gives the frame its panel maker and a message dispatcher (owned by the
// frame) that routes the frame's registered messages, the copy-data command
// and, from the panel's first tick, the panel's messages; the handlers reach
// the panel through the frame.
void installMessageRoutes(MainWindow& frame);

// Ctrl+F12 (id 0) and Ctrl+F11 (id 1), delivered to the panel as WM_HOTKEY.
// False when either could not be grabbed. On a Wayland desktop they are also
// bound through its global shortcuts (the answer comes later); where it has
// none, or refuses, the user is told once, and the grabs stay for the
// program's own windows.
bool registerPanelHotKeys();
void unregisterPanelHotKeys();

} // namespace recorder
