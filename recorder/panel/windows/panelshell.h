#pragma once
// The recordings commands' desktop as the main panel gives it: the real
// desktop, with the panel's status line, play button and repaint. Made by
// the panel and handed to every recordings list and DVD progress window it
// opens. UI thread.

#include "recorder/recordings/recordingsshell.h"

namespace recorder {

class MainDlg;

class PanelShell final : public DesktopShell {
public:
    explicit PanelShell(MainDlg& panel) : panel_(panel) {}

    void setPanelStatus(const QString& text) override;
    void resetPlayButton() override;
    void redrawPanel() override;

private:
    MainDlg& panel_;
};

} // namespace recorder
