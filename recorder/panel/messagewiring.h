#pragma once
// Connects the message handlers to the recorder's two windows: the frame
// "Pellora Video" and the panel "Tarvo". UI thread only.

namespace recorder {

class MainWindow;
class MainDlg;

// Gives the frame its panel maker, routes the frame's registered messages and
// the copy-data command to the handlers, and lets the handlers reach the
// panel through the frame.
void installMessageRoutes(MainWindow& frame);

// Routes the panel's registered messages and WM_HOTKEY to the handlers.
void installPanelRoutes(MainDlg& panel);

// Ctrl+F12 (id 0) and Ctrl+F11 (id 1), delivered to the panel as WM_HOTKEY.
// False when either could not be registered.
bool registerPanelHotKeys();
void unregisterPanelHotKeys();

} // namespace recorder
