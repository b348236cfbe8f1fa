/*
 * Forwards the recordings commands' panel requests to the wrapped MainDlg. Resetting the play
 * button refreshes all the panel's buttons.
 */
#include "recorder/panel/windows/panelshell.h"

#include "recorder/panel/windows/maindlg.h"

namespace recorder {

void PanelShell::setPanelStatus(const QString& text) {
    panel_.setStatusText(text);
}

void PanelShell::resetPlayButton() {
    panel_.refreshButtons();
}

void PanelShell::redrawPanel() {
    panel_.update();
}

} // namespace recorder
